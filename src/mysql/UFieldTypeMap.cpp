/*
 * Proposes a column type of the chosen database kind for a field type. The constructor turns the
 * table below into one list of "key=type" entries per kind, SelectDBType picks the list, and
 * GetColumnType looks a field type up in it. Until a known kind has been selected, GetColumnType
 * returns an empty text.
 */
#include "mysql/UFieldTypeMap.h"

#include "frame/UTableStruct.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UDBUtil.h"

namespace {

// The position of a name here is its column in each row of kTypeRows, so both must change
// together. The names are in lower case because SelectDBType searches with a lower-case name.
const char *const kKinds[] = {"access", "mssql", "oracle", "mysql", "db2", "postgres", "sqlite", "dbf"};
// Must equal the number of names above. A row with fewer types would end in null pointers, which
// the constructor would dereference.
constexpr int kKindCount = 8;

// One field type with its column type in each database kind.
struct TTypeRow {
    const char *key;
    const char *types[kKindCount];  // in the order of kKinds; "" where the kind has no entry
};

// MySQL proposes double for floating-point columns: float keeps only about seven digits.
const TTypeRow kTypeRows[] = {
    {"integer", {"integer", "int", "number", "bigint", "integer", "integer", "integer", "integer"}},
    {"largeint", {"number", "bigint", "number", "bigint", "bigint", "bigint", "bigint", "numeric"}},
    {"bytes", {"longbinary", "binary", "blob", "binary", "graphic(127)", "bit(127)", "string", "varchar(254)"}},
    {"boolean", {"yesno", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean", "logical"}},
    {"string", {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)", "varchar(255)", "varchar(254)"}},
    {"datetime", {"datetime", "datetime", "date", "datetime", "date", "timestamp", "datetime", "datetime"}},
    {"date", {"date", "datetime", "date", "date", "date", "date", "date", "date"}},
    {"time", {"time", "datetime", "date", "time", "time", "time", "time", "datetime"}},
    {"timestamp", {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp", "datetime"}},
    {"float", {"number", "float", "number", "double", "double", "numeric", "double", "float"}},
    {"blob", {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob", "blob"}},
    {"widestring", {"text(255)", "nvarchar(255)", "nvarchar2(255)", "varchar(255)", "vargraphic(255)", "varchar(255)", "vargraphic(255)", "varchar(254)"}},
    {"memo", {"memo", "varchar(MAX)", "clob", "longtext", "blob", "text", "text", "memo"}},
    {"unknown", {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)", "varchar(255)", "varchar(254)"}},
    {"guid", {"", "uniqueidentifier", "", "", "", "", "", ""}},
};

}  // namespace

TFieldTypeMap::TFieldTypeMap()
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        QStringList &list = FLists[QLatin1String(kKinds[kind])];
        for (const TTypeRow &row : kTypeRows) {
            // Tests the first character, so "" adds no entry: "guid" gets into the list of "mssql"
            // alone. An entry reads like "string=varchar(255)".
            if (*row.types[kind])
                list.append(QLatin1String(row.key) + QLatin1Char('=') + QLatin1String(row.types[kind]));
        }
    }
}

void TFieldTypeMap::SelectDBType(const QString &dbKind)
{
    // Accepts a provider name or a kind: "SQL Server" becomes "MsSql" and then "mssql". A name
    // without a list leaves the earlier selection as it was.
    const auto found = FLists.constFind(ProviderToDBType(dbKind).toLower());
    // Points into FLists, so the lists must not be changed while a selection is in use.
    if (found != FLists.constEnd())
        FSelected = &found.value();
}

QString TFieldTypeMap::GetColumnType(const QString &fieldTypeName) const
{
    if (!FSelected)
        return QString();
    // "ftWideString" becomes "widestring", the form of the keys in the table.
    QString key = fieldTypeName.toLower();
    key.remove(QLatin1String("ft"));
    // The configured default replaces only the type for "string"; "widestring" and "memo" still
    // come from the table.
    if (key == QLatin1String("string") && !TDBImportSettings::DefaultFieldType.isEmpty())
        return TDBImportSettings::DefaultFieldType;
    if (IndexOfName(*FSelected, key) >= 0)
        return ValueOfName(*FSelected, key);
    // A field type without an entry gets the kind's general text type: "ftGuid" gives
    // "varchar(255)" for "mysql".
    return ValueOfName(*FSelected, QStringLiteral("unknown"));
}
