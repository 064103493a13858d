#pragma once
// Classes of field types and of value texts shared by the destination code.
#include "frame/UFieldType.h"

#include <QString>

bool IsBinaryLobFieldType(TFieldType type);
bool IsTextLobFieldType(TFieldType type);
bool IsLobFieldType(TFieldType type);
// The type text holds "varchar", "(" and ")" (letter case significant).
bool IsVarcharWithLength(const QString &typeText);
// Exactly "null" or "(null)".
bool IsNullText(const QString &text);
// Empty, "-", "--" or "N/A" in any letter case.
bool IsBlankValue(const QString &text);
