#pragma once
// Classes of field types and of value texts shared by the destination code.
#include "frame/UFieldType.h"

#include <QString>

class TField;

bool IsBinaryLobFieldType(TFieldType type);
bool IsTextLobFieldType(TFieldType type);
bool IsLobFieldType(TFieldType type);
// The type text holds "varchar", "(" and ")" (letter case significant).
bool IsVarcharWithLength(const QString &typeText);
// Exactly "null" or "(null)".
bool IsNullText(const QString &text);
// The decimals a number column keeps, by its type's text: DECIMAL(p,s) and NUMERIC(p,s) keep s,
// DECIMAL and DECIMAL(p) none, the integer types none; -1 for a type that keeps the value it gets
// (FLOAT, DOUBLE) or is not a number type.
int ColumnDecimals(const QString &typeText);
// The fractional-second digits a DATETIME(n), TIMESTAMP(n) or TIME(n) column keeps (n, at most 6);
// 0 for those types without digits and for any other type.
int ColumnFractionDigits(const QString &typeText);
// Empty, "-", "--" or "N/A" in any letter case.
bool IsBlankValue(const QString &text);
// The text of a result field's value as the database-as-source reader passes it on: dates as
// "yyyy-mm-dd", times as "hh:nn:ss", date-times as "yyyy-mm-dd hh:nn:ss" and, when they have
// milliseconds, with three digits of them after a point; "" for null; anything else (and a zero
// date) as the server wrote it.
QString FieldValueToText(const TField &field);
