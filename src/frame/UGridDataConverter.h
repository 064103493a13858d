#pragma once
// The record loop bound to one convert item: reads each row's values from the item's reader,
// hands them to its writer, and counts, reports and keeps (in the bad-rows file) the rows that
// fail. The writer is started by the first item that reaches it and ended exactly once.
#include "frame/UCellValue.h"
#include "frame/UDataWriter.h"
#include "frame/UIterativeConverter.h"

#include <optional>
#include <vector>

class IConvertItem;
class TDataReader;
class TBadFileCreator;

class TGridDataConverter : public TIterativeConverter, private TRejectedRowSink {
public:
    void SetConvertItem(IConvertItem *item) { FItem = item; }
    IConvertItem *GetConvertItem() const { return FItem; }

    // Ends a writer that is still started (a set whose last item never reached the loop, a
    // stopped run). Raises what the writer's AfterWork raises; the writer counts as ended anyway.
    void FinishWriter();
    bool IsWriterStarted() const { return FStartedWriter != nullptr; }
    // The last run ended its writer and the writer's AfterWork failed: what it held is lost.
    bool WriterEndFailed() const { return FWriterEndFailed; }
    // What the failed end lost of the items before: everything they wrote, unless the writer
    // committed each of them when it ended.
    bool WriterEndLostEarlierItems() const { return FWriterEndFailed && !FEndedWriterCommitsEachItem; }
    // The last run's reader went past damage that may have changed or cut off the values it read.
    bool SourceWasDamaged() const { return FSourceDamaged; }

    // How the last item's writer loads its table (empty for a file), and whether that item
    // started the writer and so emptied the table first ("Replace").
    const QString &TableLoadType() const { return FTableLoadType; }
    bool EmptiedTable() const { return FEmptiedTable; }

    static constexpr int kDetailedWriteErrorLines = 20;

protected:
    void Init() override;
    void StartConvert() override;
    void EndConvert() override;
    void Cleanup() override;
    bool HasNext() override;
    void Next() override;
    void ConvertOneRecord() override;
    bool IsTotalUnknown() override;
    void CalcTotalRows() override;
    int GetCurrentIndex() override;
    QString UnreadRowsText() override;
    QString RowsLeftByFailureText() override;

private:
    void ReadFailed(const QString &message);
    void SetValueFailed(const QString &message, int column, const QString &value);
    void WriteFailed(const QString &message);
    void RowRejected(const TRejectedRow &row) override;
    // What the row the loop stands on had become when the destination was found gone.
    enum TLostRow {
        lrNone,     // no row is on its way: the item's end found the destination gone
        lrRead,     // read, but its cells failed before the writer got it
        lrWritten,  // given to the writer, whose Write or flush found the destination gone
    };
    // The destination is gone: the run ends with one message that says which rows were kept in
    // the bad-rows file unconfirmed and from which row the source was not imported. A current row
    // counts among the unconfirmed rows, and a row the writer got among its refused ones, so its
    // counts still add up to the rows it was given. Raises.
    [[noreturn]] void DestinationLost(const QString &message, TLostRow currentRow);
    // " n rows read but not confirmed as stored are in the bad-rows file <name>.", or empty.
    QString UnconfirmedRowsText() const;
    bool ErrorLimitPassed() const override { return IsErrorLimitPassed(); }
    void RowsDropped(int count, const TRowPosition *first) override;
    // A row of the loop failed: with an error limit the rows the writer holds before it settle
    // first, since their refusals come before this row's. True when the limit was passed before
    // this row, which is then dropped: neither counted nor written to the bad-rows file.
    bool DropFailedRowPastLimit(TLostRow currentRow);
    // The writer's account of the item, or null.
    TWriteCounts *WriterCounts() const { return FWriter ? FWriter->WriteCounts() : nullptr; }
    void TakeWriteCounts();
    // "Please see the Bad File: ..." once for an item whose bad-rows file holds rows.
    void ReportBadFile();
    bool IsWriterEndItem();
    QString ValueLines(const QStringList &values) const;

    IConvertItem *FItem = nullptr;
    int FFieldCount = 0;
    // Per field: the writer takes the cell's value where the reader has one (asked per item, once
    // the writer has started).
    std::vector<char> FTakesCellValue;
    TCellValue FCell;
    TDataReader *FReader = nullptr;
    TDataWriter *FWriter = nullptr;
    TBadFileCreator *FBadFileCreator = nullptr;
    bool FWriterNeedsPosition = false;
    // The writer whose BeforeWork ran and whose AfterWork has not yet run.
    TDataWriter *FStartedWriter = nullptr;
    bool FWriterEndFailed = false;
    bool FEndedWriterCommitsEachItem = false;
    // Rows handed back unconfirmed in this run (see TRejectedRow::Unconfirmed).
    int FUnconfirmedRows = 0;
    // Where the first row dropped at the error limit was read: the rows from there on are not imported.
    std::optional<TRowPosition> FFirstDroppedRow;
    // The writer's counts were reset for this item: they belong to it.
    bool FCountsStarted = false;
    // EndConvert ran in this run: it ended or flushed the writer, or tried to.
    bool FEndAttempted = false;
    bool FBadFileReported = false;
    bool FSourceDamaged = false;
    // The row the reader stands on went to the writer, or was counted as failed.
    bool FRowHandedOn = false;
    // The reader is stepping to the next row.
    bool FInNext = false;
    bool FDestinationLost = false;
    QString FTableLoadType;
    bool FEmptiedTable = false;
};
