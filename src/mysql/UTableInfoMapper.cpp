/*
 * Adapts a source table's description in place, step by step, until it suits the destination. Map
 * stores both database kinds in fields that the later steps read, so those steps depend on it
 * having set them. Source rules look at the column types before TypeMap converts them, destination
 * rules at the converted ones, which fixes the order of the calls. Simplifying defaults,
 * converting types and checking indexes happen for equal kinds too; the remaining conversions run
 * only when the kinds differ.
 */
#include "mysql/UTableInfoMapper.h"

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBUtil.h"
#include "mysql/UTableCreator.h"
#include "mysql/UTableInfo.h"

#include <QRegularExpression>

namespace {

TLogger *Log()
{
    return TLog::GetGlobalLogger();
}

// An entry without "=" is returned whole, since left() takes the full text for a negative length.
QString NameOf(const QString &entry)
{
    return entry.left(entry.indexOf(QLatin1Char('=')));
}

// Splits at the first "=", so a value may hold further ones: "a=b=c" has the value "b=c". Without
// "=" the value is empty.
QString ValueOf(const QString &entry)
{
    const qsizetype equals = entry.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : entry.mid(equals + 1);
}

// Rewrites every "column=default" entry through `change`, logging each change under `step`.
template <class Change>
void ChangeDefaults(TTableInfo &info, const QString &step, Change change)
{
    for (QString &entry : info.Defaults) {
        const QString column = NameOf(entry);
        const QString old = ValueOf(entry);
        // The type is passed in lower case, so the rules can compare it with lower-case names
        // directly.
        const QString changed = change(column, ValueOfName(info.ColumnTypes, column).toLower(), old);
        // A null and an empty QString compare as equal, so clearing a default that is already
        // empty is neither logged nor written.
        if (changed == old)
            continue;
        Log()->Debug(step + old + QStringLiteral(" => ") + changed);
        entry = column + QLatin1Char('=') + changed;
    }
}

}  // namespace

QString TTableInfoMapper::SimplifyDefaultValue(const QString &value)
{
    QString result = value;
    // A function call such as now() or current_timestamp() is kept whole.
    if (!result.contains(QLatin1String("()"))) {
        // Takes the text from the first "(" to the first ")" after it. For "((0))" that is "(0",
        // and the step below cuts the remaining "(" to leave "0".
        const qsizetype open = result.indexOf(QLatin1Char('('));
        const qsizetype close = result.indexOf(QLatin1Char(')'), open + 1);
        if (open >= 0 && close > open)
            result = result.mid(open + 1, close - open - 1);
        const qsizetype remaining = result.indexOf(QLatin1Char('('));
        if (remaining >= 0)
            result = result.mid(remaining + 1);
    }
    // Cuts a type cast off. A default drawn from a sequence is emptied instead:
    // "nextval('t_id_seq'::regclass)" has become "'t_id_seq'::regclass" by now, and the sequence
    // belongs to the source database.
    const qsizetype cast = result.indexOf(QLatin1String("::"));
    if (cast >= 0)
        result = result.contains(QLatin1String("seq"), Qt::CaseInsensitive) ? QString() : result.left(cast);
    // Must run before the quotes are removed, because the N prefix is recognised by the quote
    // behind it.
    const qsizetype national = result.indexOf(QLatin1String("N'"));
    if (national >= 0)
        result = result.mid(national + 1);
    result.remove(QLatin1Char('\''));
    return result;
}

std::unique_ptr<TTableInfo> TTableInfoMapper::Map(const QString &sourceKind, const QString &sourceSchema,
                                                  const QString &destTable, const QString &destSchema,
                                                  const QString &destKind, const QString &sourceTable)
{
    Log()->Debug(QStringLiteral("TTableInfoMapper.Map: ") + sourceKind + QLatin1Char(' ') + sourceSchema + QLatin1Char('.') +
                 sourceTable + QStringLiteral(" to ") + destKind + QLatin1Char(' ') + destSchema + QLatin1Char('.') + destTable);
    if (!FSourceDictionary)
        throw Exception(QStringLiteral("TTableInfoMapper.Map: no source database"));
    // Set anew on each call, so one mapper can serve different pairs of databases in turn.
    FSourceKind = sourceKind;
    FSourceKindLower = ProviderToDBType(sourceKind).toLower();
    FDestKind = destKind;
    FDestKindLower = ProviderToDBType(destKind).toLower();
    TypeMap.SelectSource(sourceKind);
    TypeMap.SelectDest(destKind);

    std::unique_ptr<TTableInfo> info = FSourceDictionary->GetTableInfo(sourceSchema, sourceTable);
    // From here on the description carries the destination's names, while its columns still have
    // source types.
    info->Schema = destSchema;
    info->TableName = destTable;
    const bool kindsDiffer = FSourceKindLower != FDestKindLower;

    ChangeDefaults(*info, QStringLiteral("TTableInfoMapper.SimplifyDefaultValue: "),
                   [](const QString &, const QString &, const QString &value) { return SimplifyDefaultValue(value); });
    // Has to come before ConvertTypes, as its rules test the source's own type names.
    if (kindsDiffer)
        ConvertDefaultsBySourceKind(*info);
    info->ColumnTypes = TypeMap.ConvertTypes(info->ColumnTypes);
    if (kindsDiffer) {
        // Types go first: the default rules that follow test the final type of each column.
        ConvertTypesByDestKind(*info);
        ConvertDefaultsByDestKind(*info);
    }
    // Needed for equal kinds as well, and only meaningful once the types are those of the
    // destination.
    RemoveIndexesDestCannotHold(*info);
    // Comes after the index removal, which may take a column out of the primary key; an
    // auto-increment column is marked as a key again here.
    for (const QString &entry : info->AutoIncrements) {
        if (TableInfoFlag(ValueOf(entry)))
            SetValueOfName(info->PrimaryKeys, NameOf(entry), TTableInfo::FlagText(true));
    }
    return info;
}

void TTableInfoMapper::ConvertDefaultsBySourceKind(TTableInfo &info) const
{
    const QString source = FSourceKindLower;
    ChangeDefaults(info, QStringLiteral("TTableInfoMapper.ConvertDefaultValuesBySourceDBType: "),
                   [&source](const QString &, const QString &type, const QString &value) {
                       // A bit default arrives without its quotes, "b'1'" as "b1", so the digit is
                       // searched for rather than compared.
                       if (source == QLatin1String("mysql") && type.startsWith(QLatin1String("bit")))
                           return value.contains(QLatin1Char('1')) ? QStringLiteral("1") : QStringLiteral("0");
                       if (source == QLatin1String("mysql") && type.contains(QLatin1String("int")))
                           return QString(value).remove(QLatin1Char('"'));
                       // Catches sequence defaults that had no "::" cast and so passed
                       // SimplifyDefaultValue: "nextval(t_id_seq)" arrives as "t_id_seq" and is
                       // emptied.
                       if (source == QLatin1String("postgres") && type.contains(QLatin1String("int")) &&
                           value.contains(QLatin1String("seq")))
                           return QString();
                       if (source == QLatin1String("sqlite") && type.startsWith(QLatin1String("bool")))
                           return value.contains(QLatin1Char('t'), Qt::CaseInsensitive) ? QStringLiteral("1") : QStringLiteral("0");
                       return value;
                   });
}

void TTableInfoMapper::ConvertTypesByDestKind(TTableInfo &info) const
{
    // Captures the total number of digits, 38 in "decimal(38,10)".
    static const QRegularExpression precision(QStringLiteral("^decimal\\s*\\(\\s*(\\d+)"), QRegularExpression::CaseInsensitiveOption);
    for (QString &entry : info.ColumnTypes) {
        const QString column = NameOf(entry);
        const QString type = ValueOf(entry);
        const auto match = precision.match(type);
        // DB2 decimals hold at most 31 digits, so "decimal(38,10)" becomes double while
        // "decimal(31,2)" stays. Otherwise an auto-increment column of type "numeric(18, 0)",
        // compared without blanks, becomes bigint for any destination.
        if (FDestKindLower == QLatin1String("db2") && match.hasMatch() && match.captured(1).toInt() >= 32)
            entry = column + QStringLiteral("=double");
        else if (TableInfoFlag(ValueOfName(info.AutoIncrements, column)) &&
                 QString(type).remove(QLatin1Char(' ')).compare(QLatin1String("numeric(18,0)"), Qt::CaseInsensitive) == 0)
            entry = column + QStringLiteral("=bigint");
    }
}

void TTableInfoMapper::ConvertDefaultsByDestKind(TTableInfo &info) const
{
    // Counted before any default is changed, because the MySQL rule depends on the whole table:
    // one timestamp column keeps its default, with two or more each of them loses it.
    int timestampColumns = 0;
    for (const QString &entry : info.ColumnTypes) {
        if (ValueOf(entry).toLower().startsWith(QLatin1String("timestamp")))
            ++timestampColumns;
    }
    const QString dest = FDestKindLower;
    ChangeDefaults(info, QStringLiteral("TTableInfoMapper.ConvertDefaultValuesByDestDBType: "),
                   [&](const QString &column, const QString &type, const QString &value) {
                       if (dest == QLatin1String("mysql")) {
                           // The contains test also covers types such as "longtext"; MySQL takes
                           // no plain literal default for text columns.
                           if (type.contains(QLatin1String("text")) || type.startsWith(QLatin1String("datetime")))
                               return QString();
                           if (timestampColumns > 1 && type.startsWith(QLatin1String("timestamp")))
                               return QString();
                       }
                       if (dest == QLatin1String("mssql")) {
                           if (TableInfoFlag(ValueOfName(info.PrimaryKeys, column)))
                               return QString();
                           // A literal "null" becomes "0" for integer types, "bigint" and
                           // "smallint" included, and no default for the others.
                           if (value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
                               return type.contains(QLatin1String("int")) ? QStringLiteral("0") : QString();
                       }
                       return value;
                   });
}

void TTableInfoMapper::RemoveIndexesDestCannotHold(TTableInfo &info) const
{
    // Tells whether a column of this destination type rules out an index on it. Kinds not named
    // here keep all their indexes.
    const auto cannotHold = [this](const QString &type) {
        const QString t = type.toLower();
        // MySQL indexes blob and text columns only with a prefix length; the contains test
        // includes variants such as "mediumtext".
        if (FDestKindLower == QLatin1String("mysql"))
            return t.contains(QLatin1String("blob")) || t.contains(QLatin1String("text"));
        // SQL Server does not accept "(max)" types as index key columns.
        if (FDestKindLower == QLatin1String("mssql"))
            return t.contains(QLatin1String("(max)"));
        if (FDestKindLower == QLatin1String("oracle"))
            return t.contains(QLatin1String("blob")) || t.contains(QLatin1String("clob"));
        if (FDestKindLower == QLatin1String("db2")) {
            static const QStringList lobs = {QStringLiteral("blob"), QStringLiteral("clob"), QStringLiteral("dbclob"),
                                             QStringLiteral("long varchar"), QStringLiteral("long vargraphic")};
            for (const QString &lob : lobs) {
                if (t.startsWith(lob))
                    return true;
            }
            static const QRegularExpression varchar(QStringLiteral("^varchar\\s*\\(\\s*(\\d+)"));
            const auto match = varchar.match(t);
            // "varchar(1022)" can still be indexed, "varchar(1023)" cannot.
            return match.hasMatch() && match.captured(1).toInt() >= 1023;
        }
        return false;
    };
    // Runs backwards, so that removing an entry does not shift those still to be visited.
    for (qsizetype i = info.IndexColumns.size() - 1; i >= 0; --i) {
        const QString index = NameOf(info.IndexColumns.at(i));
        const QStringList columns = ValueOf(info.IndexColumns.at(i)).split(QLatin1Char(','), Qt::SkipEmptyParts);
        bool remove = false;
        // One unsuitable column is enough to drop the whole index.
        for (const QString &column : columns)
            remove = remove || cannotHold(ValueOfName(info.ColumnTypes, column.trimmed()));
        if (!remove)
            continue;
        info.IndexColumns.removeAt(i);
        // The type entry is found by index name, not by position, and may be absent.
        const int type = IndexOfName(info.IndexTypes, index);
        if (type >= 0)
            info.IndexTypes.removeAt(type);
        // All columns of the dropped index leave the primary key, not just the unsuitable one:
        // losing an index on "id,notes" unmarks both, so no partial key is left from it.
        for (const QString &column : columns) {
            const int key = IndexOfName(info.PrimaryKeys, column.trimmed());
            if (key >= 0)
                info.PrimaryKeys.removeAt(key);
        }
    }
}
