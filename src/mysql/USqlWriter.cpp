#include "mysql/USqlWriter.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/UDBWriter.h"
#include "mysql/USqlCreator.h"
#include "mysql/UValuesArrayExecutor.h"

namespace {
const QString kStatementEnd = QStringLiteral(";\r\n");
}

TSqlWriter::TSqlWriter() : SqlCreator(std::make_unique<TSqlCreator>()) {}

TSqlWriter::~TSqlWriter() = default;

void TSqlWriter::SetTableStruct(TTableStruct *tableStruct)
{
    FTableStruct = tableStruct;
    SqlCreator->SetTableStruct(tableStruct);
    SetDestTableStruct(tableStruct);
}

// With the live table known, dates are detected as the table writer detects them, so the file
// and the database path store the same values. The destination's structure reads each workbook's
// sample; the statements of the workbook are made from it.
void TSqlWriter::ReadSourceSample(const TSampleRows &sample, const TSampleCellKinds &kinds)
{
    if (!FTableStruct)
        return;
    if (!FTableStruct->FieldTypes.isEmpty())
        FTableStruct->ReadSourceSample(sample, kinds);
    else
        FTableStruct->ReadSourceSampleForToFile(sample);
}

TSampleFindings TSqlWriter::GetSampleFindings()
{
    return FTableStruct && !FTableStruct->FieldTypes.isEmpty() ? FTableStruct->SampleFindings : TSampleFindings();
}

void TSqlWriter::InitBySourceTableStruct(TTableStruct &sourceStruct)
{
    TFlatFileWriter::InitBySourceTableStruct(sourceStruct);
    SqlCreator->SetFieldTypes(sourceStruct.FieldTypes);
}

void TSqlWriter::BeforeWork()
{
    if (!FTableStruct || FTableStruct->FieldNames.isEmpty())
        throw Exception(QStringLiteral("FieldNames is not init."));
    PrepareStatements();
    OpenFile();
    // A client reads the file in its own default character set unless the file names one; UTF-8
    // is the one encoding a client can be told. ANSI and UTF-16 files stay as they were.
    if (TextEncodingOfName(Encoding) == TTextEncoding::Utf8)
        WriteText(QStringLiteral("SET NAMES utf8mb4") + kStatementEnd);
    if (FStatementStruct->LoadType.compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0)
        WriteText(SqlCreator->GetDeleteSql() + kStatementEnd);
}

void TSqlWriter::PrepareStatements()
{
    const int fields = int(FTableStruct->FieldNames.size());
    const int active = FSourceColumnCount < 0 ? fields : qMin(fields, FSourceColumnCount);
    FStatementStruct = StatementStructOf(*FTableStruct, active);
    SqlCreator->SetTableStruct(FStatementStruct.get());
    StatementTemplate = SqlCreator->GetWriteSql() + kStatementEnd;
    const QString loadType = FStatementStruct->LoadType.toLower();
    FStatementTail.clear();
    if (loadType != QLatin1String("update") && loadType != QLatin1String("upsert"))
        FStatementTail = DuplicateKeySkipClause(*SqlCreator);
    FValues = QStringList(active, QString());
    FCells.assign(size_t(active), TCellValue());
}

void TSqlWriter::BeginRecord()
{
    CurrentStatement = StatementTemplate;
    for (QString &value : FValues)
        value.clear();
    for (TCellValue &cell : FCells)
        cell.Kind = TCellValue::ckNone;
}

void TSqlWriter::SetValue(int index, const QString &value)
{
    if (index >= 0 && index < FValues.size())
        FValues[index] = value;
}

bool TSqlWriter::TakesCellValue(int index)
{
    return index >= 0 && index < FValues.size() && SqlCreator->CellTargetOf(index).Kind != TCellTarget::ctNone;
}

void TSqlWriter::SetCellValue(int index, const QString &text, const TCellValue &cell)
{
    SetValue(index, text);
    if (index >= 0 && size_t(index) < FCells.size())
        FCells[size_t(index)] = cell;
}

// The statement is built from the row's values in one pass: a value can never be taken for the
// parameter of a later field, and no parameter text reaches the file.
void TSqlWriter::Write()
{
    CurrentStatement = SqlCreator->GetWriteSqlWithValues(FValues, FCells) + FStatementTail + kStatementEnd;
    const QChar missing = FirstUnencodableChar(CurrentStatement, TextEncodingOfName(Encoding));
    if (!missing.isNull())
        throw EConvertError(QStringLiteral("The character \"%1\" (U+%2) cannot be written in the encoding %3 of %4")
                                .arg(missing)
                                .arg(missing.unicode(), 4, 16, QLatin1Char('0'))
                                .arg(Encoding, ExpandedFileName));
    WriteText(CurrentStatement);
}
