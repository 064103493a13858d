/*
 * Turns a table description into a CREATE TABLE text, with indexes inside it or as separate
 * statements, and hands the result to an executor. BuildSql writes implied NOT NULL flags back
 * into the description, settles unique column names, then loads one column after another into the
 * shared FFieldInfo, from which the column text is made. RunSql sends what the last build left in
 * FCreateSql and FIndexSqls. The description and the executor are plain pointers that must outlive
 * their use here, and Initialize must have run first because it creates the dialect object that
 * quotes names.
 */
#include "mysql/UTableCreator.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBImportSettings.h"
#include "mysql/UFieldInfo.h"
#include "mysql/USqlExecutor.h"
#include "mysql/UTableInfo.h"

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// A clashing index name gets one of these numbers in place of its last three characters.
constexpr int kIndexNameNumbers = 100;

}  // namespace

bool TableInfoFlag(const QString &text)
{
    const QString flag = text.trimmed();
    if (flag.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // Text that does not parse as a whole number, such as "yes", "1.5" or a number too large for
    // qlonglong, leaves ok false and so reads as false.
    const qlonglong number = flag.toLongLong(&ok);
    return ok && number != 0;
}

TTableCreator::TTableCreator() : FFieldInfo(std::make_unique<TFieldInfo>()) {}

// Defaulted here and not in the header, because the unique_ptr members need the complete TDBHelper
// and TFieldInfo to delete them.
TTableCreator::~TTableCreator() = default;

void TTableCreator::Initialize()
{
    LoadFieldTypes();
    LoadNonKeyTypes();
    FStripChars = {QStringLiteral("\""), QStringLiteral("["), QStringLiteral("]")};
    FIllegalChars = {QStringLiteral("("), QStringLiteral(")"), QStringLiteral("'"), QStringLiteral("#"), QStringLiteral("$")};
    FReplaceChars = {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("|"), QStringLiteral("/"),
                     QStringLiteral("."), QStringLiteral(","), QStringLiteral(";"), QStringLiteral(":"),
                     QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("<br/>"), QStringLiteral("<br>")};
    // The fullwidth parentheses: they become "_", while the ASCII ones are removed.
    FWideChars = {QString(QChar(0xFF08)), QString(QChar(0xFF09))};
    // "<br/>" must go before "/" takes its slash, or it would never be found.
    FLongestFirstReplaceChars = FReplaceChars;
    // The sort works on a copy, so FReplaceChars keeps its own order for the messages of
    // CheckNameOf.
    std::stable_sort(FLongestFirstReplaceChars.begin(), FLongestFirstReplaceChars.end(),
                     [](const QString &a, const QString &b) { return a.size() > b.size(); });
    CreateDBHelper();
    // Taken before a configured default type replaces FDefaultType, so the modes keep the type
    // that stood there until now. The dialect object must exist already, as it names the clob
    // type.
    FFieldTypeModes = {FDefaultType.toLower(), FDBHelper->GetClobTypeName().toLower()};
    if (!TDBImportSettings::DefaultFieldType.isEmpty())
        FDefaultType = TDBImportSettings::DefaultFieldType;
}

QString TTableCreator::GetQualifiedTableName() const
{
    return FDBHelper->GetQualifiedName(FTableInfo->Schema, FTableInfo->TableName);
}

// ---- names ----

QString TTableCreator::NormalizeNameOf(const QString &name, int maxLength) const
{
    // Trimming comes first so that outer blanks vanish instead of turning into "_". For example "
    // Net/Gross (kg) " becomes "Net/Gross (kg)", then "Net/Gross kg", then "Net_Gross_kg".
    QString result = name.trimmed();
    for (const QString &text : FStripChars)
        result.remove(text);
    for (const QString &text : FIllegalChars)
        result.remove(text);
    for (const QString &text : FLongestFirstReplaceChars)
        result.replace(text, QStringLiteral("_"));
    for (const QString &text : FWideChars)
        result.replace(text, QStringLiteral("_"));
    // The cut comes before the kind's own NormalizeName, so an override that lengthens a name
    // would exceed the limit.
    if (result.size() > maxLength)
        result.truncate(maxLength);
    return NormalizeName(result);
}

QString TTableCreator::NormalizeTableName(const QString &name) const
{
    return NormalizeNameOf(name, GetMaxTableNameLength());
}

QString TTableCreator::NormalizeFieldName(const QString &name) const
{
    return NormalizeNameOf(name, GetMaxFieldNameLength());
}

QString TTableCreator::CheckNameOf(const QString &what, const QString &name, int maxLength) const
{
    // A name that is too long gets this message alone; its characters are not examined.
    if (name.size() > maxLength)
        return what + QStringLiteral(" length can not > ") + QString::number(maxLength) + QLatin1Char('.');
    QString found;
    // Each text is tested by itself, so "a<br/>b" is reported with both "/" and "<br/>".
    for (const QStringList *list : {&FIllegalChars, &FReplaceChars}) {
        for (const QString &text : *list) {
            if (name.contains(text))
                found += text + QLatin1Char(' ');
        }
    }
    if (found.isEmpty())
        return QString();
    return what + QStringLiteral(" can not contain char \" ") + found + QStringLiteral(" \".");
}

QString TTableCreator::CheckTableName(const QString &name) const
{
    return CheckNameOf(QStringLiteral("Table Name"), name, GetMaxTableNameLength());
}

QString TTableCreator::CheckFieldName(const QString &name) const
{
    return CheckNameOf(QStringLiteral("Field Name"), name, GetMaxFieldNameLength());
}

QString TTableCreator::CheckIndexName(const QString &name) const
{
    return CheckNameOf(QStringLiteral("Index Name"), name, GetMaxFieldNameLength());
}

// ---- building ----

void TTableCreator::BuildSql()
{
    if (!FTableInfo)
        throw Exception(QStringLiteral("TTableCreator.BuildSql: no table description"));
    // Both calls must precede the loop: LoadFieldInfo reads the flags set by the first and the
    // names made by the second.
    MarkKeyColumnsNotNull();
    MakeUniqueFieldNames();

    QStringList lines;
    QStringList keyColumns;
    bool typeDeclaresKey = false;
    for (int i = 0; i < FTableInfo->Columns.size(); ++i) {
        // Overwrites the one shared FFieldInfo, so ColumnText and the checks below it describe
        // column i only after this call.
        LoadFieldInfo(i);
        lines.append(ColumnText());
        if (FFieldInfo->PrimaryKey)
            keyColumns.append(FDBHelper->QuoteName(FFieldInfo->Name));
        // A type text typed as "int primary key" declares the key itself; a default value that
        // merely contains those words does not.
        if (GetColumnTypeText(FFieldInfo->DataType).toUpper().contains(QLatin1String("PRIMARY KEY")))
            typeDeclaresKey = true;
    }
    // A table can have just one primary key, so the constraint is left out when a type text has
    // declared it. Several flagged columns share one clause.
    if (!keyColumns.isEmpty() && !typeDeclaresKey)
        lines.append(PrimaryKeyClause(keyColumns));
    // Cleared so that a second build does not repeat the statements of the first. BuildIndexes may
    // still append to lines, so it has to run before they are joined.
    FIndexSqls.clear();
    BuildIndexes(lines);
    FCreateSql = QStringLiteral("create table ") + GetQualifiedTableName() + QStringLiteral(" (") + kCrLf +
                 lines.join(QLatin1Char(',') + kCrLf) + kCrLf + QLatin1Char(')') + GetTableSuffix();
}

// Changes the caller's description itself, so the flags remain set after the build.
void TTableCreator::MarkKeyColumnsNotNull()
{
    TTableInfo &info = *FTableInfo;
    for (const QString &column : info.Columns) {
        if (IsPrimaryKeyColumn(column))
            SetValueOfName(info.NotNulls, column, TTableInfo::FlagText(true));
    }
    for (const QString &entry : info.IndexColumns) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString indexName = entry.left(equals);
        const QString columns = entry.mid(equals + 1);
        const bool unique = ValueOfName(info.IndexTypes, indexName).trimmed().compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0;
        // A unique index marks its column only when it stands alone: "ux=code" marks code,
        // "ux=a,b" marks neither.
        if (unique && !columns.contains(QLatin1Char(',')))
            SetValueOfName(info.NotNulls, columns.trimmed(), TTableInfo::FlagText(true));
    }
}

// Keeps FFieldNames parallel to Columns, which LoadFieldInfo and FieldNameOfColumn rely on when
// they look up by position. "Name", "name", "NAME" become "Name", "name_2", "NAME_3". Names are
// compared after the cut, since two long names may differ only in the part cut off.
void TTableCreator::MakeUniqueFieldNames()
{
    const int maxLength = GetMaxFieldNameLength();
    FFieldNames.clear();
    for (const QString &column : FTableInfo->Columns) {
        QString name = column.left(maxLength);
        if (FFieldNames.contains(name, Qt::CaseInsensitive)) {
            // The numbered name must still fit: the name is cut as far as its suffix needs.
            QString candidate;
            for (int number = 2;; ++number) {
                const QString suffix = QLatin1Char('_') + QString::number(number);
                // With a limit of 255, a clashing name of 255 characters keeps its first 253 and
                // gets "_2".
                candidate = name.left(maxLength - suffix.size()) + suffix;
                if (!FFieldNames.contains(candidate, Qt::CaseInsensitive))
                    break;
            }
            name = candidate;
        }
        FFieldNames.append(name);
    }
}

void TTableCreator::LoadFieldInfo(int column)
{
    const TTableInfo &info = *FTableInfo;
    const QString &source = info.Columns.at(column);
    TFieldInfo &field = *FFieldInfo;
    field.Name = FFieldNames.at(column);
    // The lists of the description are keyed by its own column names, so lookups use source and
    // not the possibly numbered field.Name.
    field.DataType = ValueOfName(info.ColumnTypes, source).trimmed();
    if (field.DataType.isEmpty())
        field.DataType = FDefaultType;
    field.NotNull = TableInfoFlag(ValueOfName(info.NotNulls, source));
    field.PrimaryKey = TableInfoFlag(ValueOfName(info.PrimaryKeys, source));
    field.AutoIncrement = TableInfoFlag(ValueOfName(info.AutoIncrements, source));
    field.DefaultValue = ValueOfName(info.Defaults, source).trimmed();
}

QString TTableCreator::ColumnText() const
{
    const TFieldInfo &field = *FFieldInfo;
    // No blank is put before the default or auto-increment clause, so a subclass must supply the
    // one it needs.
    QString text = FDBHelper->QuoteName(field.Name) + QLatin1Char(' ') + GetColumnTypeText(field.DataType);
    if (!field.DefaultValue.isEmpty())
        text += GetDefaultClause();
    if (field.NotNull)
        text += QStringLiteral(" not null ");
    if (field.AutoIncrement)
        text += GetAutoIncrementClause();
    return text;
}

QString TTableCreator::PrimaryKeyClause(const QStringList &keyColumns) const
{
    // Table "Order-Items 2" gives "pk_Order_Items2", cut to the limit for field names. The key
    // columns arrive already quoted.
    QString keyName = QStringLiteral("pk_") + FTableInfo->TableName;
    keyName.remove(QLatin1Char(' '));
    keyName.replace(QLatin1Char('-'), QLatin1Char('_'));
    keyName.truncate(GetMaxFieldNameLength());
    return QStringLiteral("CONSTRAINT ") + FDBHelper->QuoteName(keyName) + QStringLiteral(" PRIMARY KEY(") +
           keyColumns.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool TTableCreator::IsPrimaryKeyColumn(const QString &column) const
{
    // Trimmed because BuildIndexes passes pieces of a list such as "a, b", where the second still
    // carries its blank.
    return TableInfoFlag(ValueOfName(FTableInfo->PrimaryKeys, column.trimmed()));
}

// An index names the columns of the description; after a clash they carry a numbered name.
QString TTableCreator::FieldNameOfColumn(const QString &column) const
{
    const QString name = column.trimmed();
    // The match respects letter case; a name that is not among the columns is returned as given.
    const int index = FTableInfo->Columns.indexOf(name);
    return index >= 0 && index < FFieldNames.size() ? FFieldNames.at(index) : name;
}

void TTableCreator::BuildIndexes(QStringList &tableLines)
{
    const TTableInfo &info = *FTableInfo;
    const int maxLength = GetMaxFieldNameLength();
    QStringList usedNames;
    for (const QString &entry : info.IndexColumns) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        const QString sourceName = entry.left(equals);
        const QStringList columns = entry.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        bool onKey = false;
        for (const QString &column : columns)
            onKey = onKey || IsPrimaryKeyColumn(column);
        // One key column is enough to leave the index out: with key "id", the entry "ix=id,name"
        // produces nothing.
        if (onKey)
            continue;

        QString name = sourceName;
        // Where names must be unique in the schema, "ix_name" on table "orders" becomes
        // "ix_name_orders"; a name that already ends in the table name stays as it is.
        if (!IndexNamesPerTable() && !name.endsWith(info.TableName, Qt::CaseInsensitive))
            name += QLatin1Char('_') + info.TableName;
        name.remove(QLatin1Char(' '));
        name.truncate(maxLength);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        if (name.size() > 3 && usedNames.contains(name, Qt::CaseInsensitive)) {
            // "_" and at most two digits fill the three characters removed, so the name never
            // grows past the limit. A second "ix_customer" becomes "ix_custo_0", a third
            // "ix_custo_1".
            const QString stem = name.left(name.size() - 3);
            int number = 0;
            while (number < kIndexNameNumbers &&
                   usedNames.contains(stem + QLatin1Char('_') + QString::number(number), Qt::CaseInsensitive))
                ++number;
            if (number == kIndexNameNumbers)
                throw Exception(QStringLiteral("Too many indexes named ") + sourceName);
            name = stem + QLatin1Char('_') + QString::number(number);
        }
        usedNames.append(name);

        QStringList fieldNames;
        // The index must use the names the table is created with, so a column renamed to "name_2"
        // appears here as "name_2".
        for (const QString &column : columns)
            fieldNames.append(FieldNameOfColumn(column));
        const bool unique = ValueOfName(info.IndexTypes, sourceName).trimmed().compare(QLatin1String("UNIQUE"), Qt::CaseInsensitive) == 0;
        const QString kind = unique ? QStringLiteral("unique ") : QString();
        const QString quotedColumns = QStringLiteral(" (") + FDBHelper->GetQuotedNameList(fieldNames) + QLatin1Char(')');
        if (DeclaresIndexesInTable())
            tableLines.append(kind + QStringLiteral("index ") + FDBHelper->QuoteName(name) + quotedColumns);
        else
            FIndexSqls.append(QStringLiteral("create ") + kind + QStringLiteral("index ") + FDBHelper->QuoteName(name) +
                              QStringLiteral(" on ") + GetQualifiedTableName() + quotedColumns);
    }
}

QString TTableCreator::GetSqlText() const
{
    QString text = FCreateSql + kCrLf;
    for (const QString &sql : FIndexSqls)
        text += sql + kCrLf;
    return text;
}

bool TTableCreator::Execute()
{
    // If the build raises, nothing has been sent to the executor yet.
    BuildSql();
    return RunSql();
}

bool TTableCreator::RunSql()
{
    if (!FSqlExecutor)
        throw Exception(QStringLiteral("TTableCreator.RunSql: no SQL executor"));
    BeforeExecute();
    const bool created = FSqlExecutor->Execute(FCreateSql);
    // The index statements refer to the new table, so they run only once it exists. Their return
    // values are not looked at; an exception from one ends the loop and leaves the table in place
    // unless the executor undoes it.
    if (created) {
        for (const QString &sql : FIndexSqls)
            FSqlExecutor->Execute(sql);
    }
    // Reached also when the executor returned false, but not when it raised, so an override cannot
    // count on being called after each BeforeExecute.
    AfterExecute();
    return created;
}
