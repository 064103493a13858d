#include "mysql/UDataTypeUtil.h"

bool IsBinaryLobFieldType(TFieldType type)
{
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
    return typeText.contains(QLatin1String("varchar")) && typeText.contains(QLatin1Char('(')) &&
           typeText.contains(QLatin1Char(')'));
}

bool IsNullText(const QString &text)
{
    return text == QLatin1String("null") || text == QLatin1String("(null)");
}

bool IsBlankValue(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("-") || text == QLatin1String("--") ||
           text.toUpper() == QLatin1String("N/A");
}
