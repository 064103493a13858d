/*
 * Models a source table picked by schema and name, and builds the select statement a run reads it
 * with. SetObjectFactories binds the model to a database; the quoting helper, the schema
 * dictionary and the table structure all follow from that factory. ConfigDataReader and
 * PrepareSampleReader differ only in their statement and share ConfigReader, while ApplyFieldNames
 * loads the structure. SelectedColumnNames feeds both the run's statement and the structure, so
 * both follow the same choice of columns.
 */
#include "mysql/UTableSourceOptions.h"

#include "frame/UDBConvertApp.h"
#include "frame/UDBReader.h"
#include "frame/UIniHelpers.h"
#include "frame/base/UException.h"
#include "frame/base/UStringUtil.h"
#include "mysql/UDBConvertObjectFactory.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDBTableStruct.h"
#include "mysql/USourceSchemaOptions.h"
#include "mysql/USourceTableOptions.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The column list of older sessions: names separated by ",", each maybe in double quotes.
QStringList ParseLegacyFieldList(const QString &text)
{
    QStringList names;
    for (const QString &part : text.split(QLatin1Char(','))) {
        // Blanks are trimmed first, so that the quotes are at the ends of the text. The text "id",
        // name, with its trailing comma gives two names, as empty parts are dropped.
        const QString name = UnquoteText(part.trimmed(), QLatin1Char('"'));
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

}  // namespace

TTableSourceOptions::TTableSourceOptions()
    : SchemaOptions(std::make_unique<TSourceSchemaOptions>()), TableOptions(std::make_unique<TSourceTableOptions>())
{
    // Must exist before SetObjectFactories, which passes the factory on to it.
    TableStruct = std::make_unique<TDBTableStruct>();
    SetObjectFactories(GSourceDBObjectFactory, GSourceConvertObjectFactory);
}

TTableSourceOptions::~TTableSourceOptions()
{
    // The reader works on the factory's connection; it goes first.
    FreeDataReader();
}

void TTableSourceOptions::SetObjectFactories(TDBObjectFactory *dbFactory, TDBConvertObjectFactory *convertFactory)
{
    // The current reader belongs to the old factory's connection, so it is released before the
    // factories change.
    FreeDataReader();
    FDBFactory = dbFactory;
    FConvertFactory = convertFactory;
    // Null without a factory; the methods that use the helper call RequireSource beforehand,
    // directly or through QualifiedTableName.
    FDBHelper = dbFactory ? TDBObjectFactory::CreateDBHelper(dbFactory->GetDBType()) : nullptr;
    GetDBTableStruct()->SetObjectFactory(dbFactory);
    // A schema already chosen (loaded from a session) stays; a new model starts from the database's.
    const QString chosenSchema = SchemaOptions->Schema;
    // This call can replace the schema, which is why the chosen one was saved above.
    SchemaOptions->SetDictionary(dbFactory ? dbFactory->GetDictionary() : nullptr);
    // Restoring the schema also means refilling the table names, which would otherwise belong to
    // the schema the dictionary selected.
    if (!chosenSchema.isEmpty() && chosenSchema != SchemaOptions->Schema) {
        SchemaOptions->Schema = chosenSchema;
        SchemaOptions->FillTableNames();
    }
    // TableOptions keeps its own copies of these two settings, so they are passed on after each
    // change here and in LoadFromFile.
    TableOptions->Schema = SchemaOptions->Schema;
    TableOptions->ShowViews = SchemaOptions->ShowViews;
}

void TTableSourceOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TSourceOptions::SaveToFile(fileName, section);
    SchemaOptions->SaveToFile(fileName, section);
    TableOptions->SaveToFile(fileName, section);
}

void TTableSourceOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    TSourceOptions::LoadFromFile(fileName, section);
    SchemaOptions->LoadFromFile(fileName, section);
    TableOptions->LoadFromFile(fileName, section);
    TableOptions->Schema = SchemaOptions->Schema;
    TableOptions->ShowViews = SchemaOptions->ShowViews;
    // The older keys matter only in the "unload" section, and only if the load above produced no
    // selected names; "SelectedFields" is tried before "UnloadFields".
    if (section.compare(QLatin1String("unload"), Qt::CaseInsensitive) != 0 || !SelectedNames.isEmpty())
        return;
    const TMyIniFile ini = SessionIniFile(fileName);
    QString fields = ini.ReadString(section, QStringLiteral("SelectedFields"), QString());
    if (fields.isEmpty())
        fields = ini.ReadString(section, QStringLiteral("UnloadFields"), QString());
    SelectedNames = ParseLegacyFieldList(fields);
}

bool TTableSourceOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *source = dynamic_cast<const TTableSourceOptions *>(&other);
    return source && TSourceOptions::IsEqual(other) && SchemaOptions->IsEqual(*source->SchemaOptions) &&
           TableOptions->IsEqual(*source->TableOptions);
}

QString TTableSourceOptions::Describe()
{
    return TSourceOptions::Describe() + kCrLf + QStringLiteral("Source Field Types:") + kCrLf +
           GetFieldTypeTexts().join(kCrLf) + kCrLf + QStringLiteral("Source Field DB Type:") + kCrLf +
           TableStruct->AllFieldDBTypes.join(kCrLf);
}

// Returns a new, unfilled structure on the same factory. It must be a TDBTableStruct, because
// GetDBTableStruct casts without a check.
std::unique_ptr<TTableStruct> TTableSourceOptions::CreateTableStruct()
{
    auto structure = std::make_unique<TDBTableStruct>();
    structure->SetObjectFactory(FDBFactory);
    return structure;
}

TDataReader *TTableSourceOptions::GetDataReader()
{
    return GetRawDataReader();
}

std::unique_ptr<TDataReader> TTableSourceOptions::CreateDataReader()
{
    // Ensures that the convert factory used on the next line is set, and turns a missing
    // connection into a readable error.
    RequireSource(QStringLiteral("CreateDataReader"));
    return FConvertFactory->NewReader();
}

void TTableSourceOptions::ConfigDataReader()
{
    // The statement is built before the reader is touched, so a missing table or connection throws
    // and leaves the reader's settings unchanged.
    ConfigReader(GetSelectSql());
    ItemName = GetTableName();
}

void TTableSourceOptions::PrepareSampleReader()
{
    // Ignores the column selection on purpose of the statement: "select *" brings all columns into
    // the sample.
    ConfigReader(QStringLiteral("select * from ") + QualifiedTableName(QStringLiteral("PrepareSampleReader")));
    ItemName = GetTableName();
}

void TTableSourceOptions::ConfigReader(const QString &sql)
{
    // The cast gives null for a missing reader as well as for one of another class; both end in
    // the exception.
    auto *reader = dynamic_cast<TDBReader *>(GetRawDataReader());
    if (!reader)
        throw Exception(QStringLiteral("Cast Error: the reader of table ") + GetTableName() +
                        QStringLiteral(" is not a database reader"));
    reader->SourceKind = QStringLiteral("Table");
    reader->SchemaName = GetSchema();
    reader->TableName = GetTableName();
    reader->SqlText = sql;
    // The names follow the statement; the reader reads them anew when it opens.
    reader->FieldNames.clear();
}

void TTableSourceOptions::ApplyFieldNames()
{
    // Checked before Clear, so without a source the call fails and the old structure survives.
    RequireSource(QStringLiteral("ApplyFieldNames"));
    TableStruct->Clear();
    TableStruct->SchemaName = GetSchema();
    TableStruct->TableName = GetTableName();
    GetDBTableStruct()->FillStruct();
    // The selection is applied after FillStruct, which reads the table; with nothing selected, the
    // fields FillStruct set remain.
    const QStringList selected = SelectedColumnNames();
    if (!selected.isEmpty())
        TableStruct->SetFieldNames(selected);
}

void TTableSourceOptions::CheckSelectedColumns()
{
    // Names from a session are turned into positions before the base class checks them. Positions
    // already present take precedence and are not recomputed.
    if (SelectedIndexes.isEmpty() && !SelectedNames.isEmpty())
        SelectedIndexesFromNames();
    TSourceOptions::CheckSelectedColumns();
}

QString TTableSourceOptions::GetSourceDescription()
{
    QString title;
    if (FDBFactory && FDBFactory->GetLogon())
        title = FDBFactory->GetLogon()->GetConnectionTitle();
    const QString schema = GetSchema().trimmed();
    const QString table = (schema.isEmpty() ? QString() : schema + QLatin1Char('.')) + GetTableName();
    return QStringLiteral("DB: ") + title + QStringLiteral(", Table: ") + table.trimmed();
}

QString TTableSourceOptions::GetSourceName()
{
    return GetTableName().trimmed();
}

// Keeps the option, the item name and the source name in step; setting TableName alone would leave
// the other two on the former table.
void TTableSourceOptions::SetSource(const QString &table)
{
    TableOptions->TableName = table;
    ItemName = table;
    SourceName = table;
}

// A table source takes no parameters: setting one is ignored and reading one gives an empty text.
void TTableSourceOptions::SetParam(const QString &, const QString &) {}

QString TTableSourceOptions::GetParam(const QString &)
{
    return QString();
}

QString TTableSourceOptions::GetSelectSql()
{
    // Comes first because it throws when no table or database is set, so the helper is used below
    // only with a factory present.
    const QString table = QualifiedTableName(QStringLiteral("GetSelectSql"));
    const QStringList names = SelectedColumnNames();
    // With "id" and "name" selected the statement lists these two, quoted by the helper; with no
    // names known it reads "*".
    const QString columns = names.isEmpty() ? QStringLiteral("*") : FDBHelper->GetQuotedNameList(names);
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + table;
}

QString TTableSourceOptions::GetSchema() const
{
    return SchemaOptions->Schema;
}

QString TTableSourceOptions::GetTableName() const
{
    return TableOptions->TableName;
}

TDBTableStruct *TTableSourceOptions::GetDBTableStruct() const
{
    // Relies on the constructor and CreateTableStruct both making a TDBTableStruct.
    return static_cast<TDBTableStruct *>(TableStruct.get());
}

void TTableSourceOptions::RequireSource(const QString &operation) const
{
    // Both factories and an existing connection are required; the operation's name goes into the
    // message to show which call failed.
    if (FDBFactory && FConvertFactory && FDBFactory->GetConnection())
        return;
    const QString schema = GetSchema().trimmed();
    throw Exception(QStringLiteral("TTableSourceOptions.") + operation + QStringLiteral(": no source database for table ") +
                    (schema.isEmpty() ? QString() : schema + QLatin1Char('.')) + GetTableName());
}

QString TTableSourceOptions::QualifiedTableName(const QString &operation)
{
    // The table name is checked before the connection, so a model without a table reports that
    // first.
    if (GetTableName().trimmed().isEmpty())
        throw Exception(QStringLiteral("TTableSourceOptions.") + operation + QStringLiteral(": no source table is chosen"));
    RequireSource(operation);
    return FDBHelper->GetQualifiedName(GetSchema(), GetTableName());
}

// The names the user chose, or those at the chosen positions; when nothing is chosen, the columns
// the run found in the table (ReadNames), so the statement still names each column it reads; empty
// before the table was opened.
QStringList TTableSourceOptions::SelectedColumnNames() const
{
    QStringList names = SelectedNames;
    if (names.isEmpty())
        names = GetSelectedColumnNames();
    if (names.isEmpty())
        names = ReadNames;
    // Empty names would break the column list. If nothing else is left, the result is empty and
    // GetSelectSql falls back on "*".
    names.removeAll(QString());
    return names;
}
