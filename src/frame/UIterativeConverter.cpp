/*
 * Runs records through the steps a subclass supplies and keeps the counts, the stop rules and the
 * error lines for them. Execute frames the run; RunLoop asks HasNext and ShouldStop, converts the
 * row, updates the status and then steps on. Failed rows come in through CountFailedRow and
 * given-up rows through AddDroppedRows, and AfterRecord subtracts both from the reader's index to
 * get the converted count. Listeners are told through the status object, so its fields are filled
 * before DoProgress, DoMessage or DoError is called.
 */
#include "frame/UIterativeConverter.h"

#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogEchoAppender.h"

#include <QCoreApplication>

QString ErrorMessageOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->Message();
    return QString::fromUtf8(error.what());
}

TIterativeConverter::TIterativeConverter()
    : FStatus(std::make_unique<TConvertStatus>())
{
}

TIterativeConverter::~TIterativeConverter() = default;

bool TIterativeConverter::Execute()
{
    // Cleared before Init, so that a run failing there does not show the previous run's state.
    FStarted = false;
    FLimitPassedAt = -1;
    FRowsLeftByFailure.clear();
    FKeptFailure = nullptr;
    try {
        Init();
        StartConvert();
        RunLoopNotingRowsLeft();
        EndConvert();
    } catch (...) {
        Cleanup();
        throw;
    }
    Cleanup();
    return true;
}

void TIterativeConverter::StartConvert()
{
    FStopped = false;
    FLoggedErrorCount = 0;
    FReportedRowErrors = 0;
    FSuppressedRowErrors = 0;
    FDroppedRows = 0;
    FLimitPassedAt = -1;
    FLimitMessageGiven = false;
    CalcTotalRows();
    FStatus->Start();
    // Set last: if CalcTotalRows raises, HasStarted stays false and the counters are not taken for
    // this run's.
    FStarted = true;
}

void TIterativeConverter::EndConvert()
{
    if (!FStopped)
        FStatus->FixTotal();
    FStatus->Finish();
}

bool TIterativeConverter::IsTotalUnknown()
{
    return FStatus->TotalRows == -1;
}

void TIterativeConverter::RunLoopNotingRowsLeft()
{
    try {
        RunLoop();
    } catch (...) {
        // Asked here because Execute's handler runs Cleanup next, and the subclass still stands on
        // the row that failed.
        FRowsLeftByFailure = RowsLeftByFailureText();
        throw;
    }
}

void TIterativeConverter::KeepFailureForLater(std::exception_ptr failure)
{
    // The first failure wins; later ones before the next raise are discarded.
    if (!FKeptFailure)
        FKeptFailure = std::move(failure);
}

void TIterativeConverter::RaiseKeptFailure()
{
    if (!FKeptFailure)
        return;
    std::exception_ptr failure = std::move(FKeptFailure);
    // Emptied before the rethrow, so the same failure is not raised a second time.
    FKeptFailure = nullptr;
    std::rethrow_exception(failure);
}

void TIterativeConverter::RunLoop()
{
    FDataIndex = 0;
    FStepName = QStringLiteral("HasNext");
    FMessageClock.invalidate();
    // HasNext comes first: when the source ends on the row that passed the limit, the loop ends
    // without asking for the limit message.
    while (HasNext() && !ShouldStop()) {
        FStepName = QStringLiteral("ConvertOneRecord");
        ConvertOneRecord();
        FStepName = QStringLiteral("DoAfterConvertOneRecord");
        AfterRecord();
        // After the row is counted: it reached the writer before the writer's line failed.
        RaiseKeptFailure();
        FStepName = QStringLiteral("Next");
        Next();
        ++FDataIndex;
    }
}

bool TIterativeConverter::ShouldStop()
{
    if (FStopped)
        return true;
    if (ErrorLimitReached())
        return true;
    // An index equal to the total is still a row to convert. With a total of 10, index 11 forces a
    // recount; if that gives 12 the loop goes on.
    if (IsTotalUnknown() || GetCurrentIndex() <= FStatus->TotalRows)
        return false;
    // The source still has a row past the total it gave at the start: a sheet read on while its
    // first rows are handed on may turn out longer than it declared. Its count is taken again
    // rather than ending the run on a stale total.
    CalcTotalRows();
    return GetCurrentIndex() > FStatus->TotalRows;
}

bool TIterativeConverter::IsErrorLimitPassed() const
{
    // The limit is the number of failures still accepted: with 3, the fourth failed row passes it.
    // Zero means no limit.
    return FErrorsToAllow > 0 && FStatus->FailedRows > FErrorsToAllow;
}

void TIterativeConverter::CountFailedRow(int recordIndex)
{
    ++FStatus->FailedRows;
    // Only the first row past the limit is remembered; later failures leave the index alone.
    if (FLimitPassedAt < 0 && IsErrorLimitPassed())
        FLimitPassedAt = recordIndex >= 0 ? recordIndex : GetCurrentIndex();
}

bool TIterativeConverter::ErrorLimitReached()
{
    if (!IsErrorLimitPassed())
        return false;
    if (FLimitMessageGiven)
        return true;
    FLimitMessageGiven = true;
    FStatus->MessageText = QStringLiteral("Maxinum error count (") + QString::number(FErrorsToAllow) +
                           QStringLiteral(") exceeded. ") + UnreadRowsText();
    TLog::GetGlobalLogger()->Info(FStatus->MessageText);
    FStatus->DoMessage();
    return true;
}

void TIterativeConverter::AddDroppedRows(int count)
{
    FDroppedRows += count;
    // Subtracted at once as well as summed, since rows may be dropped after the last AfterRecord,
    // which would otherwise correct the count.
    FStatus->ConvertedRows = std::max(0, FStatus->ConvertedRows - count);
}

void TIterativeConverter::AfterRecord()
{
    // Worked out afresh after each row: index 10 with 2 failed and 1 dropped gives 7.
    FStatus->ConvertedRows = std::max(0, GetCurrentIndex() - FStatus->FailedRows - FDroppedRows);
    FStatus->DoProgress();
    ProcessPendingMessages();
}

void TIterativeConverter::ProcessPendingMessages()
{
    // RunLoop invalidates the clock, so the first row handles events at once.
    if (FMessageClock.isValid() && FMessageClock.elapsed() < kMessageIntervalMs)
        return;
    FMessageClock.start();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TIterativeConverter::ReportError(const QString &message)
{
    ShowError(message, false);
}

void TIterativeConverter::ReportItemError(const QString &message)
{
    ShowError(message, true);
}

void TIterativeConverter::ShowError(const QString &message, bool concernsItem)
{
    const int index = FLimitPassedAt >= 0 ? FLimitPassedAt : GetCurrentIndex();
    FStatus->LastError = QStringLiteral("On record index ") + QString::number(index) +
                         QStringLiteral(", ") + message;
    FStatus->LastErrorConcernsItem = concernsItem;
    FStatus->DoError();
    // Reset after the event, because ReportRowError also calls DoError and its rows must not pass
    // for item errors.
    FStatus->LastErrorConcernsItem = false;
    LogShownToUser(llError, message);
}

void TIterativeConverter::ReportRowError(const QString &text, const QString &message)
{
    // With 130 failing rows, 100 are reported and the remaining 30 are only counted.
    if (FReportedRowErrors >= kReportedRowErrorLimit) {
        ++FSuppressedRowErrors;
        return;
    }
    ++FReportedRowErrors;
    FStatus->LastError = text + QStringLiteral("\r\n") + message;
    FStatus->DoError();
    LogErrorLimited(message);
}

void TIterativeConverter::ReportSuppressedRowErrors()
{
    if (FSuppressedRowErrors == 0)
        return;
    FStatus->LastError = QStringLiteral("and %1 more; see the bad-rows file").arg(FSuppressedRowErrors);
    FSuppressedRowErrors = 0;
    FStatus->DoError();
}

void TIterativeConverter::LogErrorLimited(const QString &message)
{
    if (FLoggedErrorCount >= kLoggedRowErrorLimit)
        return;
    // The run log has the row's line already; standard error is kept for what concerns the item.
    LogShownToUser(llError, message);
    ++FLoggedErrorCount;
}
