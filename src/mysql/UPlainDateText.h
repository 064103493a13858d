#pragma once
// Dates and date-times written the one way a DATE or DATETIME column reads them itself:
// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" (the hour may be one digit, as both read it), a day that
// exists in a year from 1000 to 9999. For such a text str_to_date(text, '%Y-%m-%d') (or
// '%Y-%m-%d %H:%i:%s') and the column's own conversion store the same value and neither raises a
// warning, so a load may put the text straight into its column.
#include <QByteArrayView>

enum class TPlainDateKind : unsigned char { pdDate, pdDateTime };

// The text is exactly such a date (pdDate) or date-time (pdDateTime): ASCII digits and separators
// only, nothing before or after.
bool IsPlainDateText(QByteArrayView text, TPlainDateKind kind);
