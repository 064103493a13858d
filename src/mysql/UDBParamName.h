#pragma once
// Parameter names of generated statements.
#include <QString>

// A parameter name for a field: "Order Date" -> "p_Order_Date_0". Only ASCII letters, digits and
// "_" remain, so no header text can end the parameter early and become SQL; at most 30 characters.
QString MakeParamName(const QString &fieldName);
