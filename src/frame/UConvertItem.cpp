#include "frame/UConvertItem.h"

#include "frame/UBadFileCreator.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertRowsSelectOptions.h"
#include "frame/UDataReader.h"
#include "frame/UDataWriter.h"
#include "frame/UDestOptions.h"
#include "frame/UPartRowDataReader.h"
#include "frame/USourceOptions.h"
#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"

TConvertItem::TConvertItem() : FBadFileCreator(std::make_unique<TBadFileCreator>()) {}

TConvertItem::~TConvertItem() = default;

void TConvertItem::Configure(TSourceOptions *sourceOptions, TDestOptions *destOptions,
                             TConvertRowsSelectOptions *rowsSelect, TConvertMiscOptions *miscOptions, bool multiItem)
{
    FSourceOptions = sourceOptions;
    FDestOptions = destOptions;
    FRowsSelect = rowsSelect;
    FMiscOptions = miscOptions;
    FMultiItem = multiItem;
}

void TConvertItem::Prepare()
{
    TLogger *log = TLog::GetGlobalLogger();
    log->Debug(QStringLiteral("SourceOptions.PrepareConvert"));
    TLog::GetCmdLineLogger()->Info(QStringLiteral("SourceOptions.PrepareConvert"));
    FSourceOptions->PrepareConvert();

    log->Debug(QStringLiteral("SourceOptions.DataReader"));
    FRowWindowReader.reset();
    FDataReader = FSourceOptions->GetDataReader();

    // Items of a set share one writer. It is started by the first item that reaches it, so a first
    // file that fails before this point does not leave the others without a writer.
    if (!FDestOptions->InSet || FDestOptions->IsFirstItem || !FDataWriter) {
        log->Debug(QStringLiteral("DestOptions.PrepareConvert"));
        FDestOptions->PrepareConvert();
        log->Debug(QStringLiteral("DestOptions.DataWriter"));
        FDataWriter = FDestOptions->GetDataWriter();
    }

    log->Debug(QStringLiteral("ConfigDataReaderWithConvertRowsSelectOptions"));
    ConfigDataReaderWithConvertRowsSelectOptions();

    if (FDataWriter->NeedInitBySourceTableStruct()) {
        log->Debug(QStringLiteral("FDataWriter.InitBySourceTableStruct"));
        FDataWriter->InitBySourceTableStruct(*FSourceOptions->GetTableStruct());
    }
    // Every session kind detects "Auto Detect" date formats from the sample: a one-workbook
    // session with text dates would otherwise send them unconverted and lose every row.
    FPrepareFindings = TSampleFindings();
    if (FDataWriter->NeedReadSourceSample()) {
        log->Debug(QStringLiteral("FDataWriter.ReadSourceSample"));
        FDataWriter->ReadSourceSample(FSourceOptions->GetReaderSampleRows(), FSourceOptions->GetReaderSampleCellKinds());
        FPrepareFindings = FDataWriter->GetSampleFindings();
    }
    log->Debug(FSourceOptions->Describe());
    log->Debug(FDestOptions->Describe());
    log->Debug(FDataReader->Describe());
    log->Debug(FDataWriter->Describe());
}

void TConvertItem::ConfigDataReaderWithConvertRowsSelectOptions()
{
    if (!FRowsSelect || !FRowsSelect->IsPartRows())
        return;
    const int rowCount = FDataReader->GetRowCount();
    const int skipRows = FRowsSelect->SkipRows;
    // Values from a hand-edited session file: a negative window would read before the first row.
    if (skipRows < 0 || FRowsSelect->LoadRows < 0)
        throw Exception(QStringLiteral("Error: Skip rows (%1) and load rows (%2) can not be negative")
                            .arg(skipRows)
                            .arg(FRowsSelect->LoadRows));
    if (rowCount > 0 && rowCount <= skipRows)
        throw Exception(QStringLiteral("Error: Skip rows (%1) >= Total rows (%2)").arg(skipRows).arg(rowCount));
    FRowWindowReader = std::make_unique<TPartRowDataReader>(FDataReader, FRowsSelect->LoadRows, skipRows + 1);
    FDataReader = FRowWindowReader.get();
}

void TConvertItem::DoAfterDataReaderOpen()
{
    // The selection is checked against the source as it was opened (the sheet actually read, on
    // every reader path), before anything asks the reader for a column.
    FDataReader->CheckColumns();
    FBadFileCreator->Init(FDataReader);
    const int readColumns = FDataReader->GetFieldCount();
    const int writeColumns = FDataWriter->GetFieldCount();
    if (writeColumns < readColumns) {
        throw Exception(QStringLiteral("ReadColumnCount: %1 > WriteColumnCount: %2, SourceOptions.SelectedColumnCount: "
                                       "%3, SourceOptions.OriginColumnCount: %4. ")
                            .arg(readColumns)
                            .arg(writeColumns)
                            .arg(FSourceOptions->ReadIndexes.size())
                            .arg(FSourceOptions->OriginColumnCount()));
    }
    FDataWriter->SetSourceColumnCount(readColumns);
}

int TConvertItem::GetErrorsToAllow()
{
    return FMiscOptions ? FMiscOptions->ErrorsToAllow : 0;
}

bool TConvertItem::IsDestInSet()
{
    return FDestOptions && FDestOptions->InSet;
}

bool TConvertItem::IsDestFirstItem()
{
    return FDestOptions && FDestOptions->IsFirstItem;
}

bool TConvertItem::IsDestLastItem()
{
    return FDestOptions && FDestOptions->IsLastItem;
}

bool TConvertItem::NeedConvertData()
{
    return FDestOptions && FDestOptions->NeedConvertData();
}
