/*
 * Sorts field types, column type texts and cell texts into the classes the destination code
 * decides by, and turns result fields into text. The functions keep no state besides their
 * compiled patterns. Type texts are read from their start, so additions after the type, such as
 * "unsigned", do not matter.
 */
#include "mysql/UDataTypeUtil.h"

#include "frame/UCellValue.h"
#include "mysql/db/UUniField.h"

#include <QRegularExpression>
#include <algorithm>

bool IsBinaryLobFieldType(TFieldType type)
{
    // ftVarBytes counts as a large object here too, together with the blob types.
    return type == TFieldType::ftVarBytes || type == TFieldType::ftBlob || type == TFieldType::ftGraphic;
}

bool IsTextLobFieldType(TFieldType type)
{
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo || type == TFieldType::ftWideMemo;
}

bool IsLobFieldType(TFieldType type)
{
    return IsBinaryLobFieldType(type) || IsTextLobFieldType(type);
}

bool IsVarcharWithLength(const QString &typeText)
{
    // "varchar" without a length fails, while "nvarchar(50)" passes because the word may stand
    // anywhere in the text.
    return typeText.contains(QLatin1String("varchar")) && typeText.contains(QLatin1Char('(')) &&
           typeText.contains(QLatin1Char(')'));
}

int ColumnDecimals(const QString &typeText)
{
    // Group 4 is the number after the comma. The word boundary after the type name keeps longer
    // words that merely begin like a type from matching.
    static const QRegularExpression decimalType(QStringLiteral(R"(^\s*(decimal|numeric|dec|fixed)\b\s*(\(\s*\d+\s*(,\s*(\d+)\s*)?\))?)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression integerType(QStringLiteral(R"(^\s*(tinyint|smallint|mediumint|int|integer|bigint)\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch decimal = decimalType.match(typeText);
    // "decimal(10, 2)" gives 2. "decimal(10)" and "decimal" match with an empty group 4 and give
    // 0.
    if (decimal.hasMatch())
        return decimal.capturedView(4).isEmpty() ? 0 : decimal.captured(4).toInt();
    // "int(11) unsigned" gives 0 and "double" gives -1, so callers must tell "no decimals" from
    // "not limited".
    return integerType.match(typeText).hasMatch() ? 0 : -1;
}

int ColumnFractionDigits(const QString &typeText)
{
    static const QRegularExpression timeType(QStringLiteral(R"(^\s*(datetime|timestamp|time)\s*\(\s*(\d+)\s*\))"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch time = timeType.match(typeText);
    // "datetime(3)" gives 3. Plain "datetime" does not match, as the pattern requires the
    // parentheses, and gives 0.
    return time.hasMatch() ? std::min(time.captured(2).toInt(), kMaxFractionDigits) : 0;
}

bool IsNullText(const QString &text)
{
    return text == QLatin1String("null") || text == QLatin1String("(null)");
}

bool IsBlankValue(const QString &text)
{
    // The text is not trimmed, so a single space is not blank.
    return text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("--") ||
           text.toUpper() == QLatin1String("N/A");
}

QString FieldValueToText(const TField &field)
{
    // Tested first, so that the conversions below only see real values.
    if (field.IsNull())
        return QString();
    switch (field.DataType()) {
    case TFieldType::ftDate: {
        const QDate date = field.AsDate();
        return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : field.AsString();
    }
    case TFieldType::ftTime: {
        const QTime time = field.Value().toTime();
        // In Qt's formats "mm" is the minute and "MM" the month, and "HH" counts 24 hours.
        return time.isValid() ? time.toString(QStringLiteral("HH:mm:ss")) : field.AsString();
    }
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftTimeStampOffset: {
        const QDateTime moment = field.AsDateTime();
        if (!moment.isValid())
            return field.AsString();
        // Milliseconds are kept whenever there are some, written with three digits (".005", not ".5").
        if (field.DataType() == TFieldType::ftDateTime && moment.time().msec() == 0)
            return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The two timestamp types come here even with zero milliseconds and then end in ".000".
        // Only ftDateTime drops them.
        return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    default:
        return field.AsString();
    }
}
