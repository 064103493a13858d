#pragma once
// The row destination interface of the record loop: per row BeginRecord, SetValue for each
// 0-based field, Write; BeforeWork once before the first row, AfterWork once after the last.
#include "frame/UCellValue.h"
#include "frame/URowPosition.h"
#include "frame/USampleFindings.h"
#include "frame/USampleRows.h"
#include "frame/UWriteCounts.h"
#include "frame/base/UException.h"
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>

class TTableStruct;

// A row that a writer gave up on after its Write had returned, e.g. one of a batch that the
// destination refused as a whole at a later flush. It carries the values the writer received
// and the reader's position text of that row, so the loop can count it and write it to the
// bad-rows file instead of the row the reader stands on by then.
struct TRejectedRow {
    QStringList Values;
    QString PositionText;
    QString Message;
    // Sent but never confirmed before the destination went away for good: kept in the bad-rows
    // file and counted, while one message about the lost destination stands for all such rows.
    bool Unconfirmed = false;
    // The reader's row index of the row, -1 when not known.
    int RecordIndex = -1;
};

// The destination stayed unreachable, so the run cannot go on. Before raising it the writer has
// handed back every row it held unconfirmed (as TRejectedRow::Unconfirmed); the row whose Write
// raised it is not among them.
class EDestinationGone : public Exception {
public:
    using Exception::Exception;
};

class TRejectedRowSink {
public:
    virtual ~TRejectedRowSink() = default;
    virtual void RowRejected(const TRejectedRow &row) = 0;
    // True once the rows that failed so far pass the run's error limit. Every failure counted
    // lies before the rows a writer still holds, so a writer asks this before it stores a held
    // row, and from there on stores none of them.
    virtual bool ErrorLimitPassed() const { return false; }
    // Rows a writer held and did not store because the error limit was passed before them, or
    // because the run ended by an error while it held them: they are neither converted nor failed.
    // For the error limit, `first` is where the first of them was read.
    virtual void RowsDropped(int count, const TRowPosition *first = nullptr) {}
};

class TDataWriter : public TObject {
public:

    // The destination's field names, in value order.
    virtual QStringList GetFieldNames() = 0;
    virtual void BeforeWork() {}
    // A later item of a set begins writing into the writer that an earlier item started, after
    // its ReadSourceSample and SetSourceColumnCount: its own sample and number of columns decide
    // for its rows, as the first item's decided at BeforeWork. The items before sent their rows
    // at their end.
    virtual void BeforeNextItem() {}
    virtual void AfterWork() {}
    virtual void BeginRecord() {}
    virtual void SetValue(int index, const QString &value) {}
    // Whether the field takes a cell's value rather than its text (a column of numbers or dates),
    // known once BeforeWork has run; asked once per item.
    virtual bool TakesCellValue(int /*index*/) { return false; }
    // The field's value from a cell's value; `text` is the cell's display text, kept for the
    // bad-rows file and for what the value does not settle. Raises EConvertError for a value the
    // field cannot take.
    virtual void SetCellValue(int index, const QString &text, const TCellValue & /*cell*/) { SetValue(index, text); }
    virtual void Write() {}
    virtual QString GetDescription() { return {}; }
    // How a writer that loads a database table loads it ("Append", "Replace", "Update",
    // "Upsert"); empty for writers of files.
    virtual QString TableLoadType() { return {}; }
    virtual bool NeedInitBySourceTableStruct() { return true; }
    virtual void InitBySourceTableStruct(TTableStruct &sourceStruct) {}
    virtual bool NeedReadSourceSample() { return false; }
    // `kinds` says which sample cells hold a value of their own (see TSampleCellKinds).
    virtual void ReadSourceSample(const TSampleRows &sample, const TSampleCellKinds &kinds) {}
    // What the last ReadSourceSample could not settle (a date field no layout fits), one line each.
    virtual TSampleFindings GetSampleFindings() { return {}; }

    // "DataWriter class <name>\r\n Desc: <description>"
    QString Describe();
    int GetFieldCount();

    // Writers that store rows later than their Write (batches) answer true; the record loop then
    // hands them each row's position before BeginRecord, to keep with the pending row.
    virtual bool NeedRowPosition() { return false; }
    // Sends the rows held back so far (not a commit). The record loop calls it at the end of each
    // item, so that rows refused by the destination are reported with the item that read them
    // even when several items write into one writer.
    virtual void FlushPendingRows() {}
    // FlushPendingRows also commits: the rows of an item are stored for good once it ended, so a
    // later failure of a writer shared by several items loses only the rows given after that.
    virtual bool CommitsEachItem() { return false; }
    void SetRowPosition(const TRowPosition &position) { FRowPosition = position; }
    void SetRowPosition(const QString &positionText) { FRowPosition = {positionText, 0, false}; }
    // The number of values each row of the opened reader gives (its columns), told before the
    // first row of every item; a writer with more fields leaves the others out of its rows.
    virtual void SetSourceColumnCount(int count) {}
    // The writer's own account of the rows it was given, when it keeps one (database writers);
    // absent for writers that only write files.
    virtual TWriteCounts *WriteCounts() { return nullptr; }
    // Set by the record loop for the time of one run; absent otherwise.
    void SetRejectedRowSink(TRejectedRowSink *sink) { FRejectedRowSink = sink; }

protected:
    const TRowPosition &CurrentPosition() const { return FRowPosition; }
    QString CurrentRowPosition() const { return FRowPosition.Text(); }
    // Hands a row the destination refused after its Write to the record loop. Without a loop
    // listening (outside a run) the row is only logged, never silently counted as stored.
    void RejectRow(const TRejectedRow &row);
    bool IsErrorLimitPassed() const { return FRejectedRowSink && FRejectedRowSink->ErrorLimitPassed(); }
    void DropRows(int count, const TRowPosition &first);
    // Rows given to the writer that it gave up without storing or refusing them (it held them when
    // the run ended by an error): they leave the run's converted rows.
    void LeaveRowsUnstored(int count);

private:
    TRowPosition FRowPosition;
    TRejectedRowSink *FRejectedRowSink = nullptr;
};
