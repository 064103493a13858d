/*
 * Runs the items of a session one after another through a single row converter and keeps the
 * account of what became of each. Execute connects the outputer to the converter's status, and
 * ConvertAll then configures, converts and records every item it reaches. A writer may stay open
 * across several items, so a recorded result is provisional until that writer has ended: a failed
 * final flush turns earlier successes into failures. For this reason the totals, the summary and
 * the handling of succeeded items all come after FinishWriter. The session and the outputer have
 * to be set before Execute.
 */
#include "frame/UConvertSessionExecutor.h"

#include "frame/IConvertSession.h"
#include "frame/UApp.h"
#include "frame/UBatchOutputer.h"
#include "frame/UConvertOutputer.h"
#include "frame/UDataWriter.h"
#include "frame/UGridDataConverter.h"
#include "frame/base/UExceptionStat.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogEchoAppender.h"
#include "frame/base/URttiUtil.h"
#include "frame/base/USystemUtil.h"

#include <QFile>

namespace {
// These texts are shown by the batch outputer and also compared when results are tallied, so both
// uses share one constant.
const QString kSuccess = QStringLiteral("Success");
const QString kPartly = QStringLiteral("Partly");
const QString kFailed = QStringLiteral("Failed");

QString ItemsWord(const QString &sourceType)
{
    if (sourceType == QLatin1String("TableSet"))
        return QStringLiteral("tables");
    if (sourceType == QLatin1String("MongoCollectionSet"))
        return QStringLiteral("collections");
    // Every other type is counted in files, also one that is no set.
    return QStringLiteral("files");
}
}  // namespace

TConvertSessionExecutor::TConvertSessionExecutor()
    : FConverter(std::make_unique<TGridDataConverter>()), FDumpRecentSession(TApp::IsGUI())
{
}

TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(IConvertSession *session)
{
    TSessionExecutor::SetSession(session);
    // The converter receives the item once; ConfigOne later points this same object at new
    // options, so it need not be set again for each item.
    FConverter->SetConvertItem(session ? session->GetConvertItem() : nullptr);
}

void TConvertSessionExecutor::Output(const QString &text)
{
    if (FOutputer)
        KeepOnWithoutRunLog([&] { FOutputer->Output(text); });
}

void TConvertSessionExecutor::Notice(const QString &text)
{
    if (FOutputer)
        KeepOnWithoutRunLog([&] { FOutputer->OutputNotice(text); });
}

void TConvertSessionExecutor::KeepOnWithoutRunLog(const std::function<void()> &output)
{
    // Before the run has begun, an output error goes to the caller and ends the run while no item
    // has been touched. Later, rows may already be stored, and a lost log must not break off the
    // import.
    if (!FRunBegun) {
        output();
        return;
    }
    // The loss is remembered in FRunLogLost, which makes Execute return false even when every item
    // succeeded.
    try {
        output();
    } catch (const std::exception &error) {
        // The outputer has given its log file up: this line and the rest reach the user elsewhere.
        FRunLogLost = true;
        const QString message = ErrorMessageOf(error);
        FOutputer->Output(message);
        LogShownToUser(llError, QStringLiteral("In TConvertSessionExecutor, ") + message);
    }
}

void TConvertSessionExecutor::Say(const QString &text)
{
    Output(text);
    TLog::GetGlobalLogger()->Debug(text);
}

// Returns true when ConvertAll reached its end and the run log was not lost. Failed items do not
// make it false, because they are caught and recorded inside the loop; callers find them in the
// item results.
bool TConvertSessionExecutor::Execute()
{
    DumpRecentSession();
    bool done = false;
    FFaulted = false;
    FRunBegun = false;
    FRunLogLost = false;
    try {
        FItemResults.clear();
        FItemsNotMoved = 0;
        FItemCount = FSession->GetItemCount();
        if (FBatchOutputer) {
            FBatchOutputer->Start();
            FBatchOutputer->SetItemCount(FItemCount);
        }
        FConvertOutputer = TRttiUtil::Cast<TConvertOutputer>(FOutputer);
        // The status has to be set before Bind, which installs its handlers on it.
        FConvertOutputer->SetStatus(&FConverter->GetStatus());
        FConvertOutputer->Bind();
        ConvertAll();
        done = !FRunLogLost;
    } catch (const std::exception &error) {
        NoteFault(error);
        const QString message = ErrorMessageOf(error);
        Output(message);
        TLog::GetGlobalLogger()->Error(QStringLiteral("In TConvertSessionExecutor.Execute, ") + message);
    }
    // Whatever ended the run, a writer that was started is ended (flushed and committed).
    if (FConverter->IsWriterStarted()) {
        // ConvertAll normally ends the writer itself, so this serves a run that an exception broke
        // off. The call has its own try because a second error must not escape Execute; it is
        // logged and leaves the return value as it was.
        try {
            FConverter->FinishWriter();
        } catch (const std::exception &error) {
            NoteFault(error);
            TLog::GetGlobalLogger()->Error(QStringLiteral("In TConvertSessionExecutor.Execute, ") +
                                           ErrorMessageOf(error));
        }
    }
    // Refused rows and failed items are told by the run's output and counts on the page already.
    if (FFaulted)
        TExceptionStat::ReportIfError(QStringLiteral("Convert Has Exception."));
    else
        TExceptionStat::Clear();
    return done;
}

void TConvertSessionExecutor::Stop()
{
    // Two flags are needed: FStopped keeps the item loop from taking another item, and the
    // converter's own stop ends the item in progress.
    FStopped = true;
    FConverter->Stop();
    Output(QStringLiteral("Stopped"));
}

// Writes a copy of the session before the run. Each failure here ends in a debug line and a
// return, since a missing copy is no reason to refuse the import.
void TConvertSessionExecutor::DumpRecentSession()
{
    if (!FDumpRecentSession)
        return;
    QString fileName;
    try {
        fileName = GetAppDataSubFolder(QStringLiteral("Rondelo")) + QStringLiteral("recent.") +
                   FSession->GetDefaultExt();
    } catch (const std::exception &error) {
        TLog::GetGlobalLogger()->Debug(QStringLiteral("Cannot dump session file: ") + ErrorMessageOf(error));
        return;
    }
    // The target is tested first, so that an unwritable folder gives a line naming the file and
    // the problem.
    const QString problem = GetFileWriteError(fileName);
    if (!problem.isEmpty()) {
        TLog::GetGlobalLogger()->Debug(QStringLiteral("Cannot create template session file \"") + fileName +
                                       QStringLiteral("\": ") + problem);
        return;
    }
    try {
        // A fresh file, so keys of an earlier session of another kind do not linger in the copy.
        QFile::remove(fileName);
        FSession->WriteToFile(fileName);
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            TLog::GetGlobalLogger()->Debug(QString::fromUtf8(file.readAll()));
    } catch (const std::exception &error) {
        TLog::GetGlobalLogger()->Debug(QStringLiteral("Cannot dump session file: ") + ErrorMessageOf(error));
    }
}

void TConvertSessionExecutor::ConvertAll()
{
    const QString itemsWord = ItemsWord(FSession->GetSourceType());
    FTotalConverted = 0;
    // Counts the items the loop has entered, including those that fail at once. If a run of 10 is
    // stopped during its fourth item, this is 4.
    int begun = 0;
    QStringList succeededNames;
    FOpenWriterItems.clear();
    FTableEmptied = false;
    FItemCutShort = false;
    const TConvertStatus &status = FConverter->GetStatus();
    // This first line is written while FRunBegun is still false, so an outputer that throws on it
    // ends the run before any item is configured.
    Say(QStringLiteral("Start Convert"));
    FRunBegun = true;
    for (int i = 0; i < FItemCount && !FStopped; ++i) {
        ++begun;
        TConvertItemResult itemResult;
        itemResult.Index = i;
        try {
            FSession->ConfigOne(i);
        } catch (const std::exception &error) {
            NoteFault(error);
            // An item that cannot even be opened is the user's file, not the program's step: the
            // lines name the file and say why (the step goes to the log).
            ReportFailure(MessageNamingFile(FSession->GetSourceItemName(), ErrorMessageOf(error)),
                          QStringLiteral("ConvertSession.ConfigOne(") + QString::number(i) + QLatin1Char(')'), false);
            // The configuration may have stopped halfway, so even asking for the name can throw.
            // The item then gets a name from its position, such as "Item on index: 2", and the
            // file falls back to that name.
            try {
                itemResult.Name = FSession->GetSourceDescription();
                itemResult.File = FSession->GetSourceFile();
            } catch (const std::exception &) {
            }
            if (itemResult.Name.isEmpty())
                itemResult.Name = QStringLiteral("Item on index: ") + QString::number(i);
            if (itemResult.File.isEmpty())
                itemResult.File = itemResult.Name;
            itemResult.Result = kFailed;
            // A failed item is recorded and left by continue, so AfterConvertOne is not called for
            // it.
            FItemResults.append(itemResult);
            continue;
        }
        // Read after the item is configured, so the name is this item's and not the one before.
        itemResult.Name = FSession->GetSourceDescription();
        itemResult.File = FSession->GetSourceFile();
        if (FSession->NeedConvertData()) {
            // Tells a writer carried over from earlier items from one started by this item, which
            // decides below whether the noted items still depend on it.
            const bool writerWasStarted = FConverter->IsWriterStarted();
            try {
                FConverter->Execute();
                // Once an item has emptied the table this stays true for the run, whatever later
                // items report.
                FTableEmptied = FTableEmptied || FConverter->EmptiedTable();
            } catch (const std::exception &error) {
                // Repeated here because the exception skipped the same line above, and the table
                // may have been emptied before the failure.
                FTableEmptied = FTableEmptied || FConverter->EmptiedTable();
                NoteFault(error);
                const QString message = ErrorMessageOf(error);
                const QString reason = FConverter->GetStepName().isEmpty() ? message : FConverter->GetStepName();
                TLog::GetGlobalLogger()->Debug(QStringLiteral("MaybeExceptReason: %1 , DataIndex: %2. ")
                                                   .arg(reason)
                                                   .arg(FConverter->GetDataIndex()));
                ReportFailure(message, QStringLiteral("GridDataConverter.Execute"));
                // Rows may have been stored before the failure: the writer's account of them follows.
                TConvertStatus &status = FConverter->GetStatus();
                if (status.HasWriteCounts)
                    Output(status.WriteCounts.Text());
                if (!FConverter->RowsLeftByFailure().isEmpty())
                    Output(FConverter->RowsLeftByFailure());
                itemResult.Result = kFailed;
                // A writer that committed each item at its end lost at most this item's rows.
                const bool earlierItemsLost = FConverter->WriterEndLostEarlierItems();
                if (FConverter->HasStarted() && !earlierItemsLost) {
                    // The rows it stored before it failed are in the table and count in the run's
                    // total: by now its writer has been ended or flushed, and the rows it refused
                    // or did not store have left the converted count.
                    itemResult.ConvertedRows = status.ConvertedRows;
                    itemResult.FailedRows = status.FailedRows;
                    itemResult.StoredRows = StoredRowsOf(status);
                    FTotalConverted += status.ConvertedRows;
                    // Sends the corrected counts to the outputer, whose last progress may still
                    // show rows that were taken back since.
                    status.DoProgress();
                }
                FItemResults.append(itemResult);
                // The item that just failed is not in FOpenWriterItems, as items are added there
                // only after they convert without an exception. Only the earlier items are changed
                // by this call.
                if (earlierItemsLost)
                    FailOpenWriterItems(succeededNames);
                // With the writer ended, no recorded item waits for its flush any more.
                if (!FConverter->IsWriterStarted())
                    FOpenWriterItems.clear();
                // Every later item would only find the same server gone: the run ends here.
                if (dynamic_cast<const EDestinationGone *>(&error)) {
                    // Lets SayEmptiedTable tell what is left in the table. The break, unlike a
                    // return, still leads through the totals and the summary below.
                    FItemCutShort = true;
                    break;
                }
                continue;
            }
            // The writer that held the noted items has ended and this item started a new one, so a
            // failure of the new one must not touch them.
            if (!writerWasStarted)
                FOpenWriterItems.clear();
            // The size is the index this item's result will get when it is appended below: with
            // two results recorded, the item is noted as 2. Nothing may be appended to
            // FItemResults in between.
            if (FConverter->IsWriterStarted())
                FOpenWriterItems.append(FItemResults.size());
            else
                FOpenWriterItems.clear();
        }
        // An error in this step is only logged; the rows are already converted, so the item keeps
        // its result.
        try {
            FSession->AfterConvertOne(i);
        } catch (const std::exception &error) {
            TLog::GetGlobalLogger()->Debug(QStringLiteral("ConvertSession.AfterConvertOne(") + QString::number(i) +
                                           QStringLiteral("): ") + ErrorMessageOf(error));
        }
        FTotalConverted += status.ConvertedRows;
        itemResult.ConvertedRows = status.ConvertedRows;
        itemResult.FailedRows = status.FailedRows;
        itemResult.StoredRows = StoredRowsOf(status);
        itemResult.StoppedEarly = FConverter->IsStopped() || FConverter->IsErrorLimitPassed();
        // Rows its writer gave up unstored make the item incomplete as failed rows do; so does a
        // workbook read past damage that may have changed or cut off its values.
        const bool rowsNotStored = status.HasWriteCounts && status.WriteCounts.NotStored > 0;
        // An item with 100 converted rows, no failed row and 3 rows not stored is "Partly", and so
        // its name stays off the succeeded list.
        if (FConverter->IsStopped() || status.FailedRows > 0 || rowsNotStored || FConverter->SourceWasDamaged()) {
            itemResult.Result = kPartly;
        } else {
            itemResult.Result = kSuccess;
            // Only these names reach HandleConvertedItems. The name is the source description,
            // which the session uses to look up the file.
            succeededNames.append(itemResult.Name);
        }
        FItemResults.append(itemResult);
        FItemCutShort = FItemCutShort || FConverter->IsErrorLimitPassed();
        ReportItemResult(itemResult.Result);
    }
    // Cleared so that a stop of this run does not keep the next one from starting its first item.
    FStopped = false;
    // A set whose last item never reached the loop, or a stopped set, still ends its writer.
    FinishWriter(succeededNames);
    SayEmptiedTable();
    // Spoken after FinishWriter, because a failed flush there takes rows off this total.
    Say(QStringLiteral("Total Convert Records: ") + QString::number(FTotalConverted));
    Say(QStringLiteral("End Convert"));
    SayItemCounts(itemsWord, begun);
    SayKeptWorkbooks();
    if (FBatchOutputer)
        FBatchOutputer->Finish(FTotalConverted);
    // Comes last, when names of items lost in the final flush have left the list.
    FItemsNotMoved = FSession->HandleConvertedItems(succeededNames);
}

// Ends a writer still started after the last item. When its final flush fails, the rows of
// every item written into it may be lost, so those items fail too and their files are not moved.
void TConvertSessionExecutor::FinishWriter(QStringList &succeededNames)
{
    if (!FConverter->IsWriterStarted())
        return;
    try {
        FConverter->FinishWriter();
    } catch (const std::exception &error) {
        NoteFault(error);
        ReportFailure(ErrorMessageOf(error), QStringLiteral("DataWriter.AfterWork"));
        FailOpenWriterItems(succeededNames);
    }
    // The writer has ended either way, so no result depends on it now.
    FOpenWriterItems.clear();
}

// Takes back the results of all items written into a writer whose end failed. Two such items with
// 100 and 40 rows lower the total by 140, and both then show no converted or stored rows.
void TConvertSessionExecutor::FailOpenWriterItems(QStringList &succeededNames)
{
    for (const int index : FOpenWriterItems) {
        TConvertItemResult &result = FItemResults[index];
        // Partly converted items were never put on the list, so only a success has a name to
        // remove.
        if (result.Result == kSuccess)
            succeededNames.removeOne(result.Name);
        FTotalConverted -= result.ConvertedRows;
        result.ConvertedRows = 0;
        result.StoredRows = 0;
        result.Result = kFailed;
    }
    FOpenWriterItems.clear();
}

// Adds up the recorded results instead of keeping a running sum, so rows that FailOpenWriterItems
// set to zero drop out by themselves.
int TConvertSessionExecutor::RowsStoredByRun() const
{
    int stored = 0;
    for (const TConvertItemResult &result : FItemResults)
        stored += result.StoredRows;
    return stored;
}

int TConvertSessionExecutor::StoredRowsOf(const TConvertStatus &status)
{
    // A writer that reports its own counts is believed over the loop: with 100 rows converted and
    // 97 reported stored, the answer is 97. Without such counts each converted row is taken as
    // stored.
    return status.HasWriteCounts ? int(status.WriteCounts.Stored) : status.ConvertedRows;
}

void TConvertSessionExecutor::SayEmptiedTable()
{
    // Both conditions are needed: the table was emptied, and the run was cut short by a lost
    // destination or a passed error limit.
    if (!FTableEmptied || !FItemCutShort)
        return;
    const int stored = RowsStoredByRun();
    Output(QStringLiteral("The table was emptied before the import (Replace); it now holds the %1 rows stored by "
                          "this run.")
               .arg(stored));
}

void TConvertSessionExecutor::SayItemCounts(const QString &itemsWord, int begun)
{
    // A run of one item needs no tally.
    if (FItemCount <= 1)
        return;
    QStringList failed;
    QStringList partly;
    for (const TConvertItemResult &result : FItemResults) {
        if (result.Result == kFailed)
            failed.append(result.Name);
        else if (result.Result == kPartly)
            partly.append(result.Name);
    }
    const QString word = QLatin1Char(' ') + itemsWord;
    Say(QStringLiteral("Total ") + QString::number(FItemCount) + word);
    Say(QStringLiteral("Converted ") + QString::number(begun) + word);
    // Worked out from the items begun, not from the total: with 6 items, 5 begun, 1 failed and 1
    // partly converted, this says 3.
    Say(QStringLiteral("Succeeded ") + QString::number(begun - failed.size() - partly.size()) + word);
    Say(QStringLiteral("Failed ") + QString::number(failed.size()) + word);
    Say(QStringLiteral("Failed (partly) ") + QString::number(partly.size()) + word);
    const auto sayNames = [&](const QString &heading, const QStringList &names) {
        if (names.isEmpty())
            return;
        // The word already starts with a space, which gives headings such as "Failed files:" and
        // "Failed (partly) tables:".
        Say(heading + word + QLatin1Char(':'));
        for (const QString &name : names)
            Say(name);
    };
    sayNames(QStringLiteral("Failed"), failed);
    sayNames(QStringLiteral("Failed (partly)"), partly);
}

// Tells, for a folder run, which workbooks remain and what a second run would do with their rows.
// It relies on final results, so it has to follow FinishWriter.
void TConvertSessionExecutor::SayKeptWorkbooks()
{
    if (!FOutputer || !FSession->IsFolderRun())
        return;
    if (!FSession->MovesImportedFiles()) {
        SayNoWorkbookMoved();
        return;
    }
    const bool append = LoadsByAppend();
    // An item the loop never reached has no result and therefore gets no line here.
    for (const TConvertItemResult &result : FItemResults) {
        if (result.Result == kSuccess)
            continue;
        QString line = QStringLiteral("Kept in the folder: %1 (stored %2, refused %3).")
                           .arg(result.File)
                           .arg(result.StoredRows)
                           .arg(result.FailedRows);
        // The warning is added only when rows were stored and the load appends, since only then
        // would a second run store them twice.
        if (append && result.StoredRows > 0)
            line += QStringLiteral(" Running this session again with Append stores its %1 rows again.")
                        .arg(result.StoredRows);
        Notice(line);
    }
}

void TConvertSessionExecutor::SayNoWorkbookMoved()
{
    // An empty folder has no workbook to speak of.
    if (FItemCount <= 0)
        return;
    const bool one = FItemCount == 1;
    Notice(one ? QStringLiteral("This session moves no workbook: the workbook stays in the folder.")
               : QStringLiteral("This session moves no workbook: all %1 workbooks stay in the folder.").arg(FItemCount));
    // The sum covers all results, including the rows a failed or partly converted workbook left in
    // the table.
    const int stored = RowsStoredByRun();
    if (LoadsByAppend() && stored > 0)
        Notice(QStringLiteral("Running it again with Append stores %1 %2 rows again.")
                   .arg(one ? QStringLiteral("its") : QStringLiteral("their"))
                   .arg(stored));
}

bool TConvertSessionExecutor::LoadsByAppend() const
{
    // Rows of a workbook are stored twice only where the load adds rows whatever is there.
    return FConverter->TableLoadType().compare(QLatin1String("append"), Qt::CaseInsensitive) == 0;
}

void TConvertSessionExecutor::ReportFailure(const QString &message, const QString &where, bool sayWhere)
{
    Output(QStringLiteral("Convert Failed"));
    // The step is left out for the user when sayWhere is false, but the log line at the end names
    // it in every case.
    if (sayWhere)
        Output(QStringLiteral("ConvertSessionExecutor.Convert ") + where + QStringLiteral(" Exception"));
    Output(message);
    // The hint appears only when the whole message, apart from surrounding blanks, is this text.
    if (message.trimmed() == QLatin1String("I/O error 32"))
        Output(QStringLiteral("Please close data file if it is opened in other application."));
    ReportItemResult(kFailed);
    LogShownToUser(llError, QStringLiteral("In ") + where + QStringLiteral(", ") + message);
}

void TConvertSessionExecutor::NoteFault(const std::exception &error)
{
    // The flag is only ever raised here; Execute clears it at the start and reads it at the end,
    // so one fault among many items is enough.
    if (TExceptionStat::IsFault(error))
        FFaulted = true;
}

void TConvertSessionExecutor::ReportItemResult(const QString &result)
{
    if (!FBatchOutputer)
        return;
    FBatchOutputer->BeginItem(FSession->GetSourceItemName());
    FBatchOutputer->SetResult(result);
    // A failed item is reported without a converted count.
    if (result != kFailed)
        FBatchOutputer->SetConvertedCount(FConverter->GetStatus().ConvertedRows);
    FBatchOutputer->SetDestName(FSession->GetDestItemName());
}
