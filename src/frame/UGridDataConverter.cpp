#include "frame/UGridDataConverter.h"

#include "frame/IConvertItem.h"
#include "frame/UBadFileCreator.h"
#include "frame/UDataReader.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogEchoAppender.h"

namespace {
void Debug(const QString &text)
{
    TLog::GetGlobalLogger()->Debug(text);
}

// Where the rows of the workbook left out begin.
QString NotImportedFrom(const TRowPosition &first)
{
    return QStringLiteral("The workbook was not imported from") + first.Text() + QStringLiteral(" on.");
}
}  // namespace

void TGridDataConverter::Init()
{
    FWriterEndFailed = false;
    FUnconfirmedRows = 0;
    FFirstDroppedRow.reset();
    FCountsStarted = false;
    FEndAttempted = false;
    FBadFileReported = false;
    FSourceDamaged = false;
    FEmptiedTable = false;
    FRowHandedOn = false;
    FInNext = false;
    FDestinationLost = false;
    GetStatus().HasWriteCounts = false;
    Debug(QStringLiteral("TGridDataConverter.Init ConvertItem.Prepare"));
    FItem->Prepare();
    Debug(QStringLiteral("TGridDataConverter.Init DataReader"));
    FReader = FItem->GetDataReader();
    Debug(QStringLiteral("TGridDataConverter.Init DataWriter"));
    FWriter = FItem->GetDataWriter();
    FTableLoadType = FWriter->TableLoadType();
    Debug(QStringLiteral("TGridDataConverter.Init BadFileCreator"));
    FBadFileCreator = FItem->GetBadFileCreator();
    SetErrorsToAllow(FItem->GetErrorsToAllow());
    GetStatus().SourceDescription = FReader->GetSourceDescription();
    GetStatus().DestDescription = FWriter->GetDescription();
    Debug(QStringLiteral("TGridDataConverter.SetupNeedDebugOnRecordLevel: ") + QStringLiteral("-1"));
    FWriterNeedsPosition = FWriter->NeedRowPosition();
    FWriter->SetRejectedRowSink(this);
    Debug(QStringLiteral("TGridDataConverter.Init DataReader.Open"));
    FReader->Open();
    Debug(QStringLiteral("TGridDataConverter.Init ConvertItem.DoAfterDataReaderOpen"));
    FItem->DoAfterDataReaderOpen();
    Debug(QStringLiteral("TGridDataConverter.Init BadFileCreator.StartCreate"));
    FBadFileCreator->StartCreate();
    FFieldCount = FReader->GetFieldCount();
}

bool TGridDataConverter::IsWriterEndItem()
{
    return !FItem->IsDestInSet() || FItem->IsDestLastItem();
}

void TGridDataConverter::StartConvert()
{
    TIterativeConverter::StartConvert();
    // Said once, before the first row, rather than as a failure on every row.
    const TSampleFindings findings = FItem->GetPrepareFindings();
    for (const QString &warning : findings.Warnings) {
        GetStatus().MessageText = warning;
        LogShownToUser(llWarn, warning);
        GetStatus().DoMessage();
    }
    for (const QString &note : findings.Notes) {
        GetStatus().MessageText = note;
        TLog::GetGlobalLogger()->Info(note);
        GetStatus().MessageForLogOnly = true;
        GetStatus().DoMessage();
        GetStatus().MessageForLogOnly = false;
    }
    try {
        // In a set the writer of the first item that reaches the loop is started, whichever
        // index that item has: an earlier item may have failed before it got here.
        if (FWriter != FStartedWriter) {
            if (FStartedWriter)
                FinishWriter();
            Debug(QStringLiteral("TGridDataConverter.StartConvert DataWriter.BeforeWork"));
            FStartedWriter = FWriter;
            try {
                FWriter->BeforeWork();
            } catch (...) {
                FStartedWriter = nullptr;
                throw;
            }
            FEmptiedTable = FTableLoadType.compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0;
        } else {
            Debug(QStringLiteral("TGridDataConverter.StartConvert DataWriter.BeforeNextItem"));
            FWriter->BeforeNextItem();
        }
        // A writer shared by the items of a set settled the rows of the item before at its end,
        // so what it counts from here on is this item's.
        if (TWriteCounts *counts = WriterCounts()) {
            counts->Reset();
            FCountsStarted = true;
        }
        FTakesCellValue.assign(size_t(qMax(FFieldCount, 0)), 0);
        for (int i = 0; i < FFieldCount; ++i)
            FTakesCellValue[size_t(i)] = FWriter->TakesCellValue(i);
        Debug(QStringLiteral("TGridDataConverter.StartConvert DataReader.GotoIndex"));
        if (!FReader->IsRowCountUnknown() && FReader->GetRowCount() > 0)
            FReader->GotoIndex(1);
        Debug(QStringLiteral("TGridDataConverter.StartConvert Done"));
    } catch (const std::exception &error) {
        const QString message = ErrorMessageOf(error);
        ReportError(message);
        throw Exception(message);
    }
}

void TGridDataConverter::FinishWriter()
{
    TDataWriter *writer = FStartedWriter;
    if (!writer)
        return;
    FStartedWriter = nullptr;
    Debug(QStringLiteral("TGridDataConverter.EndConvert DataWriter.AfterWork"));
    FEndedWriterCommitsEachItem = writer->CommitsEachItem();
    FWriterEndFailed = true;
    writer->AfterWork();
    FWriterEndFailed = false;
}

void TGridDataConverter::EndConvert()
{
    FEndAttempted = true;
    try {
        if (IsWriterEndItem()) {
            FinishWriter();
        } else {
            FWriter->FlushPendingRows();
        }
        Debug(QStringLiteral("TGridDataConverter.EndConvert Done"));
    } catch (const EDestinationGone &gone) {
        DestinationLost(gone.Message(), lrNone);
    } catch (const std::exception &error) {
        // The writer's last flush failed: its rows are not stored, so the item must not end as a
        // success. The error is reported here and passed on to mark the item failed.
        const QString message = ErrorMessageOf(error);
        ReportSuppressedRowErrors();
        ReportError(message);
        throw Exception(message);
    }
    RaiseKeptFailure();
    ReportSuppressedRowErrors();
    // The writer's last rows may have passed the error limit only now.
    ErrorLimitReached();
    TakeWriteCounts();
    ReportBadFile();
    TIterativeConverter::EndConvert();
}

void TGridDataConverter::ReportBadFile()
{
    // The message of a lost server names the file already, with the rows it holds.
    if (FBadFileReported || FUnconfirmedRows > 0 || !FBadFileCreator || !FBadFileCreator->HasRows())
        return;
    FBadFileReported = true;
    ReportItemError(QStringLiteral("Please see the Bad File: ") + FBadFileCreator->GetFileName() + QStringLiteral("."));
}

void TGridDataConverter::TakeWriteCounts()
{
    TWriteCounts *counts = WriterCounts();
    if (!FCountsStarted || !counts)
        return;
    GetStatus().WriteCounts = *counts;
    GetStatus().HasWriteCounts = true;
}

void TGridDataConverter::Cleanup()
{
    try {
        if (FReader) {
            FSourceDamaged = FReader->SourceDamaged();
            FReader->Close();
        }
    } catch (const std::exception &error) {
        Debug(QStringLiteral("TGridDataConverter.Cleanup DataReader.Close: ") + ErrorMessageOf(error));
    }
    // A run that ended early still settles what its writer holds (flush and commit), before the
    // bad-rows file closes: the rows refused on the way belong in it. The writer is ended unless a
    // later item of the same set goes on writing into it; then its rows are only sent, so that
    // they are counted and reported with the item that read them.
    if (FStartedWriter && FItem) {
        try {
            if (IsWriterEndItem())
                FinishWriter();
            else if (!FEndAttempted && FWriter == FStartedWriter)
                FWriter->FlushPendingRows();
        } catch (const EDestinationGone &gone) {
            ReportItemError(gone.Message() + QLatin1Char('.') + UnconfirmedRowsText());
        } catch (const std::exception &error) {
            ReportItemError(ErrorMessageOf(error));
        }
    }
    ReportSuppressedRowErrors();
    // A run that failed after rows reached the bad-rows file says where it went as well.
    ReportBadFile();
    if (FBadFileCreator)
        FBadFileCreator->EndCreate();
    // A run that failed still tells what its writer stored.
    if (!GetStatus().HasWriteCounts)
        TakeWriteCounts();
    FCountsStarted = false;
    if (FWriter)
        FWriter->SetRejectedRowSink(nullptr);
    FReader = nullptr;
    FWriter = nullptr;
    FBadFileCreator = nullptr;
}

QString TGridDataConverter::UnconfirmedRowsText() const
{
    if (FUnconfirmedRows == 0)
        return {};
    return QStringLiteral(" %1 rows read but not confirmed as stored are in the bad-rows file %2.")
        .arg(FUnconfirmedRows)
        .arg(FBadFileCreator ? FBadFileCreator->GetFileName() : QString());
}

bool TGridDataConverter::HasNext()
{
    return FReader->HasData();
}

void TGridDataConverter::Next()
{
    FInNext = true;
    FReader->Next();
    FInNext = false;
    FRowHandedOn = false;
}

bool TGridDataConverter::IsTotalUnknown()
{
    return FReader->IsRowCountUnknown();
}

void TGridDataConverter::CalcTotalRows()
{
    GetStatus().TotalRows = FReader->GetRowCount();
    Debug(QStringLiteral("CalcTotalRows: ") + QString::number(GetStatus().TotalRows));
}

int TGridDataConverter::GetCurrentIndex()
{
    return FReader ? FReader->GetRowIndex() : 0;
}

void TGridDataConverter::ConvertOneRecord()
{
    if (FWriterNeedsPosition) {
        TRowPosition position = FReader->GetPosition();
        position.RecordIndex = FReader->GetRowIndex();
        FWriter->SetRowPosition(position);
    }
    FWriter->BeginRecord();
    for (int i = 0; i < FFieldCount; ++i) {
        QString value;
        bool typed = false;
        try {
            if (FTakesCellValue[size_t(i)]) {
                value = FReader->FilteredCell(i, FCell);
                typed = FCell.Kind != TCellValue::ckNone;
            } else {
                value = FReader->FilteredValue(i);
            }
        } catch (const std::exception &error) {
            Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataReader.FilteredValue(") +
                  QString::number(i) + QLatin1Char(')'));
            ReadFailed(ErrorMessageOf(error));
            return;
        }
        try {
            if (typed)
                FWriter->SetCellValue(i, value, FCell);
            else
                FWriter->SetValue(i, value);
        } catch (const std::exception &error) {
            Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.SetValue(") +
                  QString::number(i) + QLatin1Char(')'));
            SetValueFailed(ErrorMessageOf(error), i, value);
            return;
        }
    }
    try {
        FWriter->Write();
        FRowHandedOn = true;
    } catch (const EDestinationGone &gone) {
        DestinationLost(gone.Message(), lrWritten);
    } catch (const std::exception &error) {
        const QString message = ErrorMessageOf(error);
        const int failedBefore = GetStatus().FailedRows;
        if (failedBefore < kDetailedWriteErrorLines)
            Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write ") +
                  FReader->GetPositionText() + QStringLiteral(": ") + message);
        else if (failedBefore == kDetailedWriteErrorLines)
            Debug(QStringLiteral("TGridDataConverter.ConvertOneRecord DataWriter.Write Error Count>20"));
        WriteFailed(message);
    }
}

bool TGridDataConverter::DropFailedRowPastLimit(TLostRow currentRow)
{
    if (!HasErrorLimit())
        return false;
    try {
        FWriter->FlushPendingRows();
    } catch (const EDestinationGone &gone) {
        // The run ends; this row goes to the bad-rows file with the rows the writer held.
        DestinationLost(gone.Message(), currentRow);
    }
    if (!IsErrorLimitPassed())
        return false;
    const TRowPosition here = FReader->GetPosition();
    RowsDropped(1, &here);
    return true;
}

void TGridDataConverter::RowsDropped(int count, const TRowPosition *first)
{
    AddDroppedRows(count);
    if (first && !FFirstDroppedRow)
        FFirstDroppedRow = *first;
}

void TGridDataConverter::ReadFailed(const QString &message)
{
    if (DropFailedRowPastLimit(lrRead))
        return;
    CountFailedRow();
    FRowHandedOn = true;
    ReportRowError(QStringLiteral("Read Data Error, at: ") + FReader->GetPositionText(), message);
}

void TGridDataConverter::SetValueFailed(const QString &message, int column, const QString &value)
{
    if (DropFailedRowPastLimit(lrWritten))
        return;
    CountFailedRow();
    if (TWriteCounts *counts = WriterCounts())
        ++counts->Refused;
    FBadFileCreator->WriteRow();
    FRowHandedOn = true;
    QString fieldName;
    try {
        fieldName = FReader->GetFieldName(column);
    } catch (const std::exception &) {
    }
    ReportRowError(QStringLiteral("Set Value Error, at ") + FReader->GetPositionText() +
                       QStringLiteral(", Col: ") + QString::number(column) + QStringLiteral(" [") +
                       fieldName + QStringLiteral("]") + QStringLiteral(", Value: ") + value,
                   message);
}

QString TGridDataConverter::ValueLines(const QStringList &values) const
{
    QString lines;
    for (int i = 0; i < values.size(); ++i) {
        const QString trimmed = values[i].trimmed();
        lines += QStringLiteral("Col: ") + QString::number(i) + QStringLiteral("  Value: ") + trimmed +
                 QStringLiteral("  Length: ") + QString::number(trimmed.size()) + QStringLiteral("\r\n");
    }
    return lines;
}

void TGridDataConverter::WriteFailed(const QString &message)
{
    if (DropFailedRowPastLimit(lrWritten))
        return;
    CountFailedRow();
    if (TWriteCounts *counts = WriterCounts())
        ++counts->Refused;
    FBadFileCreator->WriteRow();
    FRowHandedOn = true;
    QStringList values;
    values.reserve(FFieldCount);
    for (int i = 0; i < FFieldCount; ++i) {
        try {
            values.append(FReader->GetValue(i));
        } catch (const std::exception &) {
            values.append(QString());
        }
    }
    ReportRowError(QStringLiteral("Write Data Error, at: ") + FReader->GetPositionText() +
                       QStringLiteral("\r\n") + ValueLines(values),
                   message);
}

// A row the writer refused after its Write had returned: it was counted as converted when it
// passed the loop, so it moves from the converted to the failed rows, and the bad-rows file
// receives the values the writer kept, not the row the reader stands on now.
void TGridDataConverter::RowRejected(const TRejectedRow &row)
{
    TConvertStatus &status = GetStatus();
    CountFailedRow(row.RecordIndex);
    status.ConvertedRows = std::max(0, status.ConvertedRows - 1);
    if (FBadFileCreator)
        FBadFileCreator->WriteValues(row.Values);
    if (row.Unconfirmed) {
        ++FUnconfirmedRows;
        return;
    }
    try {
        ReportRowError(QStringLiteral("Write Data Error, at: ") + row.PositionText + QStringLiteral("\r\n") +
                           ValueLines(row.Values),
                       row.Message);
    } catch (...) {
        KeepFailureForLater(std::current_exception());
    }
}

QString TGridDataConverter::UnreadRowsText()
{
    // Rows read but dropped at the limit come before the reader's current row.
    if (FFirstDroppedRow)
        return NotImportedFrom(*FFirstDroppedRow);
    try {
        if (FReader->HasData())
            return NotImportedFrom(FReader->GetPosition());
    } catch (const std::exception &) {
    }
    return {};
}

QString TGridDataConverter::RowsLeftByFailureText()
{
    // A lost destination's message names them already; a reader that failed to step on cannot.
    if (FDestinationLost || FInNext || !FReader)
        return {};
    if (FFirstDroppedRow)
        return NotImportedFrom(*FFirstDroppedRow);
    try {
        if (FRowHandedOn)
            FReader->Next();
        if (FReader->HasData())
            return NotImportedFrom(FReader->GetPosition());
    } catch (const std::exception &) {
    }
    return {};
}

void TGridDataConverter::DestinationLost(const QString &message, TLostRow currentRow)
{
    FDestinationLost = true;
    const bool currentRowFailed = currentRow != lrNone;
    if (currentRowFailed) {
        CountFailedRow();
        if (TWriteCounts *counts = WriterCounts(); counts && currentRow == lrWritten)
            ++counts->Refused;
        FBadFileCreator->WriteRow();
        ++FUnconfirmedRows;
        GetStatus().ConvertedRows = std::max(0, GetCurrentIndex() - GetStatus().FailedRows);
    }
    QString text = message + QLatin1Char('.') + UnconfirmedRowsText();
    // Rows after this one are not read: the reader only steps to the next to name it.
    if (currentRowFailed) {
        try {
            FReader->Next();
            if (FReader->HasData())
                text += QLatin1Char(' ') + NotImportedFrom(FReader->GetPosition());
        } catch (const std::exception &) {
        }
    }
    throw EDestinationGone(text);
}
