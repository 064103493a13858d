/*
 * Holds the settings of a destination table, keeps a structure built from them and sets up the
 * writer for a run. LoadFromFile fills the options and field items; AfterLoad and RefreshBeforeRun
 * then bring TableStruct in line with them through RebuildStruct. The date matcher and the writers
 * hold TableStruct by raw pointer, so it is refilled in place and must outlive the writers.
 * SaveToSqlFile alone decides whether the writer goes to a file or to the database.
 */
#include "mysql/UTableDestOptions.h"

#include "frame/UApp.h"
#include "frame/UDBConvertApp.h"
#include "frame/UIniHelpers.h"
#include "frame/base/UException.h"
#include "mysql/UDBConvertObjectFactory.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDBTableStruct.h"
#include "mysql/UDBWriter.h"
#include "mysql/UDestSchemaOptions.h"
#include "mysql/UDestTableOptions.h"
#include "mysql/USqlWriter.h"
#include "mysql/UTableDateFormatMatcher.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kAutoDetect = QStringLiteral("auto detect");

// "*" when the text holds one, else the first of ",", "#" and "*" it holds, else "*".
QChar FieldSeparator(const QString &text)
{
    // "*" is looked for first because FieldListText writes it, and a type inside such a text may
    // hold a comma: "price*decimal(10,2)**" must not be cut at the comma.
    if (text.contains(QLatin1Char('*')))
        return QLatin1Char('*');
    for (const QChar candidate : {QLatin1Char(','), QLatin1Char('#'), QLatin1Char('*')}) {
        if (text.contains(candidate))
            return candidate;
    }
    // A text without a separator then yields one part per entry, which ParseFieldList rejects.
    return QLatin1Char('*');
}

}  // namespace

TTableDestOptions::TTableDestOptions()
    : SchemaOptions(std::make_unique<TDestSchemaOptions>()),
      TableOptions(std::make_unique<TDestTableOptions>()),
      TableStruct(std::make_unique<TDBTableStruct>())
{
    // The global factory may still be null at this point; RebuildStruct tries again as long as
    // none is set.
    TableStruct->SetObjectFactory(GDestDBObjectFactory);
    TableOptions->Schema = SchemaOptions->Schema;
    // The matcher keeps this pointer, so TableStruct must stay the same object: refill it, do not
    // assign a new one.
    DateFormatMatcher = std::make_unique<TTableDateFormatMatcher>(TableStruct.get());
}

TTableDestOptions::~TTableDestOptions()
{
    // The writers hold the structure; they go before it.
    FreeDataWriter();
}

void TTableDestOptions::SaveToFile(const QString &fileName, const QString &section)
{
    SchemaOptions->SaveToFile(fileName, section);
    TableOptions->SaveToFile(fileName, section);
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DestFields"), FieldListText());
}

void TTableDestOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    SchemaOptions->LoadFromFile(fileName, section);
    TableOptions->LoadFromFile(fileName, section);
    // TableOptions carries its own copy of the schema, which has to follow the one just loaded.
    TableOptions->Schema = SchemaOptions->Schema;
    const TMyIniFile ini = SessionIniFile(fileName);
    QString fields = ini.ReadString(section, QStringLiteral("DestFields"), QString());
    // A missing or empty "DestFields" falls back on the "Fields" key; both texts go through the
    // same parser.
    if (fields.isEmpty())
        fields = ini.ReadString(section, QStringLiteral("Fields"), QString());
    ParseFieldList(fields);
}

// Writes one "name*type*date format*null value" entry per mapped field, joined by "|", such as
// "id*int**|born*date*yyyy-mm-dd*". The type comes from TableStruct as last filled, and
// ParseFieldList does not read it back.
QString TTableDestOptions::FieldListText() const
{
    QStringList entries;
    entries.reserve(FieldNames.size());
    for (int i = 0; i < FieldNames.size(); ++i) {
        const QString &name = FieldNames[i];
        entries.append(name + QLatin1Char('*') + ValueOfName(TableStruct->AllFieldDBTypes, name) + QLatin1Char('*') +
                       GetDateFormat(i) + QLatin1Char('*') + GetNullValue(i));
    }
    return entries.join(QLatin1Char('|'));
}

void TTableDestOptions::ParseFieldList(const QString &text)
{
    // Cleared before the empty check, so an empty text leaves no items rather than the former
    // ones.
    ClearItems();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Chosen once for the whole text, so all entries must use the same separator.
    const QChar separator = FieldSeparator(trimmed);
    for (const QString &entry : trimmed.split(QLatin1Char('|'))) {
        const QStringList parts = entry.trimmed().split(separator);
        // An empty entry, as a trailing "|" produces, has one part and is refused here as well.
        if (parts.size() < 3)
            throw Exception(QStringLiteral("TTableDestOptions.LoadFromFile, Parse Fields Error."));
        TDestItemInfo item;
        ClearDestItemInfo(item);
        item.FieldName = parts[0];
        // Three parts carry no date format: "age,int,0" gives the field "age" with null value "0".
        // With four parts the third is the date format and the fourth the null value. The second
        // part is skipped in both forms, since types come from the live table.
        if (parts.size() == 3) {
            item.NullValue = parts[2];
        } else {
            item.DateFormat = parts[2];
            item.NullValue = parts[3];
        }
        AddLoadedItem(item);
    }
}

bool TTableDestOptions::IsEqual(const TDataConvertModel &other) const
{
    // A model of another class makes the cast null and so compares as unequal.
    const auto *dest = dynamic_cast<const TTableDestOptions *>(&other);
    return dest && SchemaOptions->IsEqual(*dest->SchemaOptions) && TableOptions->IsEqual(*dest->TableOptions) &&
           TDestOptions::IsEqual(other);
}

void TTableDestOptions::AfterLoad()
{
    // Reset before the rebuild, so that an exception in it cannot leave a claim that the structure
    // is current.
    FLoadedStructCurrent = false;
    RebuildStruct();
    // Without a table name RebuildStruct reads nothing, so there is nothing worth keeping for the
    // run.
    if (!TApp::IsGUI() && !TableOptions->TableName.trimmed().isEmpty()) {
        FLoadedInputs = StructInputs();
        FLoadedStructCurrent = true;
    }
}

void TTableDestOptions::RefreshBeforeRun()
{
    // The loaded structure is kept for one refresh at most: the flag is dropped before any
    // rebuild, so the next run reads the table again even when no input has changed.
    const bool keep = FLoadedStructCurrent && StructInputs() == FLoadedInputs;
    FLoadedStructCurrent = false;
    if (!keep)
        RebuildStruct();
}

// The factory's address stands for the connection, so switching to another factory counts as a
// change. The result is only compared within the running process. Any new option that
// RebuildStruct passes to the structure belongs in this list too, or a refresh may keep an
// outdated structure.
QStringList TTableDestOptions::StructInputs() const
{
    const TDBObjectFactory *factory = TableStruct->GetObjectFactory() ? TableStruct->GetObjectFactory()
                                                                      : GDestDBObjectFactory;
    return QStringList{QString::number(quintptr(factory), 16), SchemaOptions->Schema, TableOptions->TableName,
                       TableOptions->LoadType, TableOptions->UpdateKey}
           + FieldNames + DateFormats + NullValues;
}

void TTableDestOptions::RebuildStruct()
{
    // Picks up a global factory that was set after this object was constructed; a factory already
    // assigned is left alone.
    if (!TableStruct->GetObjectFactory() && GDestDBObjectFactory)
        TableStruct->SetObjectFactory(GDestDBObjectFactory);
    // Clearing comes before the table name check, so that a blank name leaves an empty structure
    // instead of the previous table's columns.
    TableStruct->Clear();
    if (TableOptions->TableName.trimmed().isEmpty())
        return;
    TableStruct->SchemaName = SchemaOptions->Schema;
    TableStruct->TableName = TableOptions->TableName;
    TableStruct->LoadType = TableOptions->LoadType;
    TableStruct->KeyField = TableOptions->UpdateKey;
    // Schema, table, load type and key must be set before this call. The field map is laid over
    // the result afterwards, because matching the spelling needs the column names and types read
    // here.
    TableStruct->FillStruct();
    // Without a field map the structure keeps the fields FillStruct gave it.
    if (!FieldNames.isEmpty()) {
        TableStruct->FieldNames = FieldNames;
        TableStruct->DateFormats = DateFormats;
        TableStruct->NullValues = NullValues;
        UseDestinationSpelling();
    }
}

// MySQL column names match without regard to letter case, while the structure's field types are
// found by the exact name: a mapped name spelled differently from the table's column takes the
// column's spelling, so its field type (and with it date and number handling) is found.
void TTableDestOptions::UseDestinationSpelling()
{
    // Only the structure's copy of the names changes; the session's own FieldNames keep their
    // spelling. With a column "id", a mapped "ID" becomes "id", while a name that matches no
    // column stays as it is.
    for (QString &name : TableStruct->FieldNames) {
        if (TableStruct->FieldTypes.contains(name))
            continue;
        for (const QString &column : TableStruct->AllFieldNames) {
            if (column.compare(name, Qt::CaseInsensitive) == 0) {
                name = column;
                break;
            }
        }
    }
}

QString TTableDestOptions::Describe()
{
    return TDestOptions::Describe() + kCrLf + QStringLiteral("Selected Field Types:") + kCrLf +
           TableStruct->GetFieldTypeTexts().join(kCrLf) + kCrLf + QStringLiteral("Dest All Field DB Type:") + kCrLf +
           TableStruct->AllFieldDBTypes.join(kCrLf);
}

bool TTableDestOptions::WritesToSqlFile() const
{
    return !TableOptions->SaveToSqlFile.isEmpty();
}

std::unique_ptr<TDataWriter> TTableDestOptions::CreateDataWriter()
{
    std::unique_ptr<TDataWriter> writer;
    if (WritesToSqlFile()) {
        writer = std::make_unique<TSqlWriter>();
    } else {
        TDBConvertObjectFactory *factory = GDestConvertObjectFactory;
        // Only the database route needs a connection; an SQL file can be written without one.
        if (!factory || !factory->Connection())
            throw Exception(QStringLiteral("TTableDestOptions.CreateDataWriter: no destination database connection "
                                           "for table ") + TableOptions->TableName);
        writer = factory->CreateWriter();
    }
    // ConfigDataWriter works on the DataWriter member, so the new writer is placed there first,
    // replacing any held one, and is then moved out to the caller. The member is empty afterwards.
    // The result is null if the factory's writer is not a TDBWriter, as ConfigDataWriter drops
    // such a writer.
    DataWriter = std::move(writer);
    ConfigDataWriter();
    return std::move(DataWriter);
}

void TTableDestOptions::FreeDataWriter()
{
    DataWriter.reset();
}

// Fits an existing writer to the current options, which may have switched between file and
// database since it was made. Without a writer it does nothing.
void TTableDestOptions::ConfigDataWriter()
{
    if (!DataWriter)
        return;
    if (WritesToSqlFile()) {
        auto *sqlWriter = dynamic_cast<TSqlWriter *>(DataWriter.get());
        if (!sqlWriter) {
            // The session now writes to a file: the table writer made for the last run gives way.
            DataWriter.reset();
            DataWriter = std::make_unique<TSqlWriter>();
            sqlWriter = static_cast<TSqlWriter *>(DataWriter.get());
        }
        sqlWriter->SetFileName(TableOptions->SaveToSqlFile);
        sqlWriter->SetEncoding(TableOptions->SqlToSqlEncoding);
        sqlWriter->SetTableStruct(TableStruct.get());
        return;
    }
    auto *dbWriter = dynamic_cast<TDBWriter *>(DataWriter.get());
    if (!dbWriter) {
        DataWriter.reset();
        return;  // made anew, for the database, on the next GetDataWriter
    }
    dbWriter->SetTableStruct(TableStruct.get());
}

bool TTableDestOptions::NeedConvertData()
{
    // The comparison is exact, including letter case; any other load type moves data.
    return TableOptions->LoadType != QLatin1String("Struct Only");
}

QString TTableDestOptions::GetDestDescription()
{
    QString title;
    if (TDBObjectFactory *factory = GetDBObjectFactory(); factory && factory->GetLogon())
        title = factory->GetLogon()->GetConnectionTitle();
    const QString schema = SchemaOptions->Schema.trimmed();
    // With a schema the table reads "shop.orders", without one just "orders", with no leading dot.
    return QStringLiteral("DB: ") + title + QStringLiteral(", Table: ") +
           (schema.isEmpty() ? QString() : schema + QLatin1Char('.')) + TableOptions->TableName.trimmed();
}

QString TTableDestOptions::GetDestName()
{
    return TableOptions->TableName.trimmed();
}

// Replaces the field items by one per table column. It relies on TableStruct being filled already;
// an empty structure leaves no items.
void TTableDestOptions::InitDefaultItems()
{
    ClearItems();
    for (const QString &column : TableStruct->AllFieldNames) {
        TDestItemInfo item;
        item.FieldName = column;
        item.DateFormat = kAutoDetect;
        AddItem(item);
    }
}

TDBObjectFactory *TTableDestOptions::GetDBObjectFactory() const
{
    return TableStruct->GetObjectFactory() ? TableStruct->GetObjectFactory() : GDestDBObjectFactory;
}

QString TTableDestOptions::GetDestSchema() const { return SchemaOptions->Schema; }
QString TTableDestOptions::GetDestTable() const { return TableOptions->TableName; }
QString TTableDestOptions::GetLoadType() const { return TableOptions->LoadType; }
QString TTableDestOptions::GetUpdateKey() const { return TableOptions->UpdateKey; }
QString TTableDestOptions::GetSaveToSqlFile() const { return TableOptions->SaveToSqlFile; }
QString TTableDestOptions::GetSqlToSqlEncoding() const { return TableOptions->SqlToSqlEncoding; }
// These two lists show the structure as last filled, whereas the getters above read the options,
// so they can disagree until the next RebuildStruct.
QStringList TTableDestOptions::GetDBFieldTypes() const { return TableStruct->AllFieldDBTypes; }
QStringList TTableDestOptions::GetDestFieldNames() const { return TableStruct->AllFieldNames; }
