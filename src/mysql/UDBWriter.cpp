/*
 * Keeps two table structures apart: the full one, which the writer only points to, and its own
 * copy, cut to the fields the source has columns for. Statements are built from the copy. The
 * table structure, the source's column count and its sample must therefore be set before
 * PrepareStatementStruct makes the copy. For a later workbook, RefreshStatementStruct decides
 * whether that copy can stay or must be replaced.
 */
#include "mysql/UDBWriter.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/USqlCreator.h"

std::unique_ptr<TTableStruct> CopyTableStruct(const TTableStruct &source, int fieldCount)
{
    auto copy = std::make_unique<TTableStruct>();
    copy->SetDBType(source.GetDBType());
    copy->DateFormats = source.DateFormatsOfSample();
    copy->NullValues = source.NullValues;
    copy->NumberFields = source.NumberFields;
    copy->AllFieldNames = source.AllFieldNames;
    copy->AllFieldDBTypes = source.AllFieldDBTypes;
    copy->FieldTypes = source.FieldTypes;
    // Only the selected fields are cut. AllFieldNames and the type tables still describe every
    // column of the table. A count above the number of fields takes them all.
    copy->FieldNames = fieldCount < 0 ? source.FieldNames : source.FieldNames.mid(0, fieldCount);
    copy->SchemaName = source.SchemaName;
    copy->TableName = source.TableName;
    copy->LoadType = source.LoadType;
    copy->KeyField = source.KeyField;
    copy->DecimalReadings = source.DecimalReadings;
    return copy;
}

TDBWriter::TDBWriter() : SqlCreator(std::make_unique<TSqlCreator>()) {}

// Defined here and not in the header, where TSqlCreator and TTableStruct are only declared:
// unique_ptr needs the complete types to delete them.
TDBWriter::~TDBWriter() = default;

QStringList TDBWriter::GetFieldNames()
{
    return TableStruct ? TableStruct->FieldNames : QStringList();
}

bool TDBWriter::NeedReadSourceSample()
{
    return TableStruct && (TableStruct->HasAutoDetectDateFormat() || !TableStruct->TextNumberFields().isEmpty());
}

void TDBWriter::ReadSourceSample(const TSampleRows &sample, const TSampleCellKinds &kinds)
{
    if (TableStruct)
        TableStruct->ReadSourceSample(sample, kinds);
}

TSampleFindings TDBWriter::GetSampleFindings()
{
    return TableStruct ? TableStruct->SampleFindings : TSampleFindings();
}

void TDBWriter::SetSourceColumnCount(int count)
{
    FSourceColumnCount = count;
}

void TDBWriter::SetTableStruct(TTableStruct *tableStruct)
{
    TableStruct = tableStruct;
    // The SQL creator works with the full structure until PrepareStatementStruct gives it the
    // limited one.
    SqlCreator->SetTableStruct(tableStruct);
}

QString TDBWriter::GetLoadType() const
{
    return TableStruct ? TableStruct->LoadType : QString();
}

int TDBWriter::ActiveFieldCount() const
{
    const int fields = TableStruct ? int(TableStruct->FieldNames.size()) : 0;
    // A negative count means that no column count was set, so all fields are active. With 8
    // fields, 5 source columns give 5 and 12 give 8.
    return FSourceColumnCount < 0 ? fields : qMin(fields, FSourceColumnCount);
}

void TDBWriter::PrepareStatementStruct()
{
    // TableStruct must be set. If StatementStructOf raises, the previous structure stays in place.
    // Otherwise the assignment destroys the structure the SQL creator was last given, so the
    // creator must get the new one directly afterwards.
    FStatementStruct = StatementStructOf(*TableStruct, ActiveFieldCount());
    SqlCreator->SetTableStruct(FStatementStruct.get());
}

bool TDBWriter::RefreshStatementStruct()
{
    // Made with CopyTableStruct only to compare, so the log message and the key check of
    // StatementStructOf come up only when the statements are really rebuilt.
    const std::unique_ptr<TTableStruct> next = CopyTableStruct(*TableStruct, ActiveFieldCount());
    if (!FStatementStruct || next->FieldNames != FStatementStruct->FieldNames ||
        next->DateFormats != FStatementStruct->DateFormats) {
        PrepareStatementStruct();
        return true;
    }
    // Changed in place, so the pointer the SQL creator was given stays valid and the statements
    // can be kept.
    FStatementStruct->DecimalReadings = next->DecimalReadings;
    SqlCreator->ResetNumberClasses();
    return false;
}

std::unique_ptr<TTableStruct> StatementStructOf(const TTableStruct &source, int active)
{
    // For the fields id, name, note and 2 active columns this holds just "note". It is empty when
    // the source has at least as many columns as there are fields.
    const QStringList leftOut = source.FieldNames.mid(active);
    if (!leftOut.isEmpty()) {
        const QString loadType = source.LoadType.toLower();
        const bool usesKey = loadType == QLatin1String("update") || loadType == QLatin1String("upsert");
        // Without a value for its key, an update could not find its rows. For the other load types
        // a key field may be left out like any other.
        if (usesKey && leftOut.contains(source.KeyField.trimmed(), Qt::CaseInsensitive))
            throw Exception(QStringLiteral("The update key \"%1\" of table %2 gets no value: the source has %3 "
                                           "columns, and the key is field %4 of the table.")
                                .arg(source.KeyField, source.TableName)
                                .arg(active)
                                .arg(source.FieldNames.indexOf(source.KeyField.trimmed()) + 1));
        TLog::GetGlobalLogger()->Info(QStringLiteral("The source has %1 columns: the fields %2 of table %3 are left "
                                                     "out, their column defaults apply.")
                                          .arg(active)
                                          .arg(leftOut.join(QStringLiteral(", ")), source.TableName));
    }
    return CopyTableStruct(source, active);
}
