#pragma once
// The record loop and its stop rules: row after row until the source ends, the user stops, the
// error limit is passed or the row window is done. Subclasses say what a row is.
#include "frame/UConvertStatus.h"
#include "frame/base/UObject.h"

#include <QElapsedTimer>
#include <QString>
#include <exception>
#include <memory>

class TIterativeConverter : public TObject {
public:
    TIterativeConverter();
    ~TIterativeConverter() override;

    // Init, StartConvert, the loop, EndConvert; Cleanup runs exactly once afterwards, also when
    // one of them raises, and the error then passes on to the caller.
    bool Execute();
    void Stop() { FStopped = true; }
    bool IsStopped() const { return FStopped; }

    TConvertStatus &GetStatus() { return *FStatus; }
    // The loop's current step ("HasNext", "ConvertOneRecord", "DoAfterConvertOneRecord", "Next"),
    // for the executor's message when the loop raises.
    const QString &GetStepName() const { return FStepName; }
    // Rows passed through the loop in this run, from 0.
    int GetDataIndex() const { return FDataIndex; }
    // The counters were started for this run: they speak of it, also when it failed later.
    bool HasStarted() const { return FStarted; }
    // After a run that an error broke off in its loop: where the rows it did not import begin
    // ("" when it cannot tell, or when the error's own message says it).
    const QString &RowsLeftByFailure() const { return FRowsLeftByFailure; }

    // "On record index <n>, <message>": error event and an error line on "Global" (no limit).
    void ReportError(const QString &message);
    // As ReportError, for what concerns the whole item rather than one row (where its bad-rows
    // file went, a writer that could not be ended): a command-line run prints it on standard
    // error too.
    void ReportItemError(const QString &message);
    // text + CR LF + message: error event and an error line for the first five of the item. After
    // the first kReportedRowErrorLimit rows of an item the texts are only counted: the bad-rows
    // file keeps every row, and ReportSuppressedRowErrors says how many were left out.
    void ReportRowError(const QString &text, const QString &message);
    // One error event "and N more; see the bad-rows file" for the row texts left out so far.
    void ReportSuppressedRowErrors();
    void LogErrorLimited(const QString &message);

    // The failed rows are more than the errors to allow (when there is a limit).
    bool IsErrorLimitPassed() const;
    // Counts a failed row read at `recordIndex` (the current row when negative). Once the error
    // limit is passed, the run's "On record index" lines name the row whose failure passed it,
    // not the row the reader has got to by then (a writer may refuse a row long after it was read).
    void CountFailedRow(int recordIndex = -1);
    bool HasErrorLimit() const { return FErrorsToAllow > 0; }

    // Pending events are processed after a row at most this often, so the progress view stays
    // live and a Stop button is seen between rows, while millions of rows pay nothing for it.
    static constexpr int kMessageIntervalMs = 50;
    static constexpr int kLoggedRowErrorLimit = 5;
    // A run where thousands of rows fail alike would otherwise write megabytes of the same text.
    static constexpr int kReportedRowErrorLimit = 100;

protected:
    virtual void Init() {}
    virtual void StartConvert();
    virtual void EndConvert();
    virtual void Cleanup() {}
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    virtual bool IsTotalUnknown();
    virtual void CalcTotalRows() = 0;
    virtual int GetCurrentIndex() = 0;
    // Where the rows the loop leaves unread begin, said when the error limit stops it ("" when none
    // are left). The loop stops before the current row, so that is the first of them.
    virtual QString UnreadRowsText() { return {}; }
    // As UnreadRowsText, for an error that broke off the loop.
    virtual QString RowsLeftByFailureText() { return {}; }
    // Keeps the error of a line reported from inside the writer (an outputer whose log file
    // failed): raised there it would break off the writer half-way, with its rows neither stored
    // nor refused. The loop raises it once the writer has returned.
    void KeepFailureForLater(std::exception_ptr failure);
    void RaiseKeptFailure();

    void SetErrorsToAllow(int errorsToAllow) { FErrorsToAllow = errorsToAllow; }
    // Rows that passed the loop but were not stored because the error limit was passed before
    // them (a writer held them); they are not converted rows.
    void AddDroppedRows(int count);
    // When the error limit is passed: the limit's message (once per run), true.
    bool ErrorLimitReached();

private:
    void ShowError(const QString &message, bool concernsItem);
    void RunLoop();
    void RunLoopNotingRowsLeft();
    bool ShouldStop();
    void AfterRecord();
    void ProcessPendingMessages();

    bool FStopped = false;
    bool FStarted = false;
    int FErrorsToAllow = 0;
    std::unique_ptr<TConvertStatus> FStatus;
    int FLoggedErrorCount = 0;
    int FReportedRowErrors = 0;
    int FSuppressedRowErrors = 0;
    int FDataIndex = 0;
    int FDroppedRows = 0;
    // The record index of the row whose failure passed the error limit, -1 until one did.
    int FLimitPassedAt = -1;
    bool FLimitMessageGiven = false;
    QString FStepName;
    QString FRowsLeftByFailure;
    std::exception_ptr FKeptFailure;
    QElapsedTimer FMessageClock;
};

// The text of a caught error: the system's message, or what the standard library says.
QString ErrorMessageOf(const std::exception &error);
