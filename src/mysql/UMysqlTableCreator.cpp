/*
 * Supplies the MySQL parts of table creation: the quoting helper, the type lists, the table suffix
 * and the DEFAULT clause of a column. The constructor starts the base class's initialization, and
 * the overrides fill the fields inherited from it. GetDefaultClause is the part that handles text
 * from outside: it sorts a default into current-time function, bit literal or quoted literal, and
 * only the first two go out unquoted.
 */
#include "mysql/UMysqlTableCreator.h"

#include "frame/base/UException.h"
#include "mysql/UFieldInfo.h"
#include "mysql/UMysqlDBHelper.h"

#include <QRegularExpression>

TMysqlTableCreator::TMysqlTableCreator()
{
    // Called from this constructor because virtual calls made while a base constructor runs do not
    // reach this class's overrides. For the same reason, overrides in a class derived from this
    // one are not reached from here.
    Initialize();
}

void TMysqlTableCreator::CreateDBHelper()
{
    FDBHelper = std::make_unique<TMysqlDBHelper>();
}

QString TMysqlTableCreator::GetTableSuffix() const
{
    // Begins with a blank because it is a suffix to other SQL. utf8mb4 takes up to 4 bytes per
    // character, so a key on varchar(255) can need 1020 bytes.
    return QStringLiteral(" default charset utf8mb4 COLLATE utf8mb4_general_ci");
}

void TMysqlTableCreator::LoadFieldTypes()
{
    FFieldTypes = {QStringLiteral("bigint"),   QStringLiteral("binary(50)"), QStringLiteral("bit"),
                   QStringLiteral("blob"),     QStringLiteral("bool"),       QStringLiteral("boolean"),
                   QStringLiteral("char(255)"), QStringLiteral("date"),      QStringLiteral("datetime"),
                   QStringLiteral("decimal(18, 2)"), QStringLiteral("double"), QStringLiteral("enum"),
                   QStringLiteral("float"),    QStringLiteral("int"),        QStringLiteral("longblob"),
                   QStringLiteral("longtext"), QStringLiteral("mediumblob"), QStringLiteral("mediumint"),
                   QStringLiteral("mediumtext"), QStringLiteral("numeric(18, 2)"), QStringLiteral("real"),
                   QStringLiteral("set"),      QStringLiteral("smallint"),   QStringLiteral("text"),
                   QStringLiteral("time"),     QStringLiteral("timestamp"),  QStringLiteral("tinyblob"),
                   QStringLiteral("tinyint"),  QStringLiteral("tinytext"),   QStringLiteral("varbinary(50)"),
                   QStringLiteral("varchar(255)"), QStringLiteral("year")};
    // Keep this equal to an entry of the list above, so that the default is also one of the
    // offered types.
    FDefaultType = QStringLiteral("varchar(255)");
}

void TMysqlTableCreator::LoadNonKeyTypes()
{
    // These names carry no length, unlike "binary(50)" in LoadFieldTypes, so a type has to be
    // compared by its base name. MySQL refuses a BLOB or TEXT column in a key without a prefix
    // length.
    FNonKeyTypes = {QStringLiteral("binary"),   QStringLiteral("blob"),     QStringLiteral("tinyblob"),
                    QStringLiteral("mediumblob"), QStringLiteral("longblob"), QStringLiteral("text"),
                    QStringLiteral("tinytext"), QStringLiteral("mediumtext"), QStringLiteral("longtext"),
                    QStringLiteral("varbinary")};
}

bool TMysqlTableCreator::IsCurrentTimeFunction(const QString &value)
{
    // The pattern is anchored at both ends: "NOW()", "now" and "current_timestamp(6)" match, but
    // "now() + 1" does not and is treated as ordinary text.
    static const QRegularExpression function(
        QStringLiteral("^(now|current_timestamp|localtime|localtimestamp|sysdate|current_date|curdate|"
                       "utc_timestamp|utc_date)\\s*(\\(\\s*\\d*\\s*\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return function.match(value.trimmed()).hasMatch();
}

namespace {

// The only default texts a boolean or bit column takes unquoted: anything else written there
// would be SQL text of the user's choosing.
bool IsBitLiteral(const QString &value)
{
    // "b'101'" and "TRUE" pass; "2", an empty text and " 1" do not, as the value is not trimmed.
    static const QRegularExpression literal(QStringLiteral("^(0|1|true|false|b'[01]*')$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return literal.match(value).hasMatch();
}

}  // namespace

// The column's own default is kept as an escaped literal; a default naming the current time
// becomes the form every MySQL and MariaDB version accepts for the column's type.
QString TMysqlTableCreator::GetDefaultClause() const
{
    const TFieldInfo &field = FieldInfo();
    const QString type = field.DataType.trimmed().toLower();
    const QString value = field.DefaultValue;
    const bool dateType = type == QLatin1String("timestamp") || type == QLatin1String("datetime") || type == QLatin1String("date");
    if (dateType && IsCurrentTimeFunction(value)) {
        // The function's own spelling and digits are dropped: now(3) on a datetime column becomes
        // CURRENT_TIMESTAMP, as a type without a length stores no fraction.
        return type == QLatin1String("date") ? QStringLiteral(" DEFAULT (CURRENT_DATE) ")
                                             : QStringLiteral(" DEFAULT CURRENT_TIMESTAMP ");
    }
    // Cuts the length off, so "bit(8)" is handled as "bit".
    const QString baseType = type.section(QLatin1Char('('), 0, 0).trimmed();
    if (baseType == QLatin1String("boolean") || baseType == QLatin1String("bool") || baseType == QLatin1String("bit")) {
        // The value is written below without quotes, so this check must stay ahead of it. An empty
        // default is refused too.
        if (!IsBitLiteral(value))
            throw Exception(QStringLiteral("Default value of field ") + field.Name + QStringLiteral(" (") + field.DataType +
                            QStringLiteral(") must be 0, 1, true, false or b'...': ") + value);
        return QStringLiteral(" DEFAULT ") + value + QLatin1Char(' ');
    }
    // Numbers are quoted as well: 5 on an int column becomes '5', which MySQL converts to the
    // column's type.
    return QStringLiteral(" DEFAULT ") + DBHelper().QuoteLiteral(value) + QLatin1Char(' ');
}
