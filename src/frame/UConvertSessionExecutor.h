#pragma once
// Runs the record loop once per item of a conversion session, decides each item's result
// ("Success", "Partly", "Failed"), reports totals and hands the succeeded items back to the
// source set. A failing item never ends the run.
#include "frame/USessionExecutor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TBatchOutputer;
class TConvertOutputer;
class TConvertStatus;
class TGridDataConverter;

struct TConvertItemResult {
    int Index = 0;
    QString Name;
    QString Result;  // "Success", "Partly" or "Failed"
    int ConvertedRows = 0;
    int FailedRows = 0;
    // The rows that reached the table: what the writer says it stored, else the converted rows.
    int StoredRows = 0;
    // The source file with its folder (its description when it has none).
    QString File;
    // The item ended before its reader's last row: the error limit was passed or the run was
    // stopped. The rows after it are not imported, however few rows failed.
    bool StoppedEarly = false;
};

class TConvertSessionExecutor : public TSessionExecutor {
public:
    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    void SetSession(IConvertSession *session) override;
    // False when an error outside the items stopped the run (counting items, binding the
    // outputer), or the run log failed outside an item; a failed item still gives true, its
    // result says "Failed".
    bool Execute() override;
    // Ends the running item before its next row; no further item starts.
    void Stop() override;
    virtual void ConvertAll();

    void SetBatchOutputer(TBatchOutputer *batchOutputer) { FBatchOutputer = batchOutputer; }
    // Windowed runs keep a copy of each session they run ("recent.xlf") for later inspection;
    // on by default once the windowed run has begun.
    void SetDumpRecentSession(bool dump) { FDumpRecentSession = dump; }

    // One entry per item that began, in item order.
    const QList<TConvertItemResult> &GetItemResults() const { return FItemResults; }
    int GetTotalConverted() const { return FTotalConverted; }
    // Items imported but not moved to the session's "move to" folder: the next run imports them again.
    int GetItemsNotMoved() const { return FItemsNotMoved; }
    TGridDataConverter &GetConverter() { return *FConverter; }

private:
    void DumpRecentSession();
    void Say(const QString &text);
    void Output(const QString &text);
    // A line of the run's end for whoever started it (OutputNotice).
    void Notice(const QString &text);
    // Once the run has begun, a run log that fails (a full disk) must not cost the run its end:
    // the writer's end, the counts and the files moved. Its error is said once and the run fails;
    // the lines still reach the user wherever else the outputer puts them.
    void KeepOnWithoutRunLog(const std::function<void()> &output);
    // "Convert Failed", the place in the program unless sayWhere is false, then the message.
    void ReportFailure(const QString &message, const QString &where, bool sayWhere = true);
    void NoteFault(const std::exception &error);
    void ReportItemResult(const QString &result);
    void FinishWriter(QStringList &succeededNames);
    void FailOpenWriterItems(QStringList &succeededNames);
    static int StoredRowsOf(const TConvertStatus &status);
    // The items' Stored counts as they stand (0 for an item whose rows the writer's end lost).
    int RowsStoredByRun() const;
    // Once the writer has ended, when the error limit or a lost server cut an item short: a table
    // that the run emptied first (Replace) holds only what the run stored, which the user must know.
    void SayEmptiedTable();
    // "Total", "Converted", "Succeeded", "Failed" and "Failed (partly)" items, then the names of
    // the failed and of the partly failed ones.
    void SayItemCounts(const QString &itemsWord, int begun);
    // A folder run's workbooks that stay in the folder for the next run, which imports each of
    // them whole again.
    void SayKeptWorkbooks();
    // A folder run that moves nothing leaves every workbook for the next run, not only the failed ones.
    void SayNoWorkbookMoved();
    bool LoadsByAppend() const;

    bool FStopped = false;
    // A fault of the program met during the run: only that is worth the error report afterwards.
    bool FFaulted = false;
    // "Start Convert" was said: the items are on their way.
    bool FRunBegun = false;
    bool FRunLogLost = false;
    int FItemCount = 0;
    int FTotalConverted = 0;
    int FItemsNotMoved = 0;
    // An item of this run started the writer of a "Replace", which emptied the table.
    bool FTableEmptied = false;
    // An item of this run passed its error limit or lost the server.
    bool FItemCutShort = false;
    std::unique_ptr<TGridDataConverter> FConverter;
    TConvertOutputer *FConvertOutputer = nullptr;
    TBatchOutputer *FBatchOutputer = nullptr;
    bool FDumpRecentSession = false;
    QList<TConvertItemResult> FItemResults;
    // Results of the items whose rows went into the writer that is still started.
    QList<int> FOpenWriterItems;
};
