// The texts a load may put straight into a DATE or DATETIME column: exactly the plain form, a day
// that exists, nothing the column would read otherwise than str_to_date does.
#include "mysql/UPlainDateText.h"

#include <gtest/gtest.h>

namespace {

struct PlainDateCase {
    const char *text;
    TPlainDateKind kind;
    bool plain;
};

constexpr TPlainDateKind kDate = TPlainDateKind::pdDate;
constexpr TPlainDateKind kDateTime = TPlainDateKind::pdDateTime;

const PlainDateCase kPlainDateCases[] = {
    {"2024-01-31", kDate, true},
    {"1000-01-01", kDate, true},
    {"9999-12-31", kDate, true},
    {"2024-02-29", kDate, true},           // a leap year
    {"2000-02-29", kDate, true},           // divisible by 400
    {"2023-02-29", kDate, false},          // no leap year
    {"1900-02-29", kDate, false},          // divisible by 100 only
    {"2024-04-31", kDate, false},          // a 30-day month
    {"2024-13-01", kDate, false},
    {"2024-00-10", kDate, false},
    {"2024-01-00", kDate, false},
    {"0999-12-31", kDate, false},          // below the years the column takes alike
    {"0000-00-00", kDate, false},
    {"", kDate, false},
    {"2024-1-31", kDate, false},           // a digit short
    {"2024-01-31 ", kDate, false},
    {" 2024-01-31", kDate, false},
    {"+024-01-31", kDate, false},
    {"2024/01/31", kDate, false},
    {"2024-01-3a", kDate, false},
    {"2024-01-31 00:00:00", kDate, false}, // a date-time is no date
    {"2024-01-31 23:59:59", kDateTime, true},
    {"1000-01-01 00:00:00", kDateTime, true},
    {"2024-02-29 12:30:45", kDateTime, true},
    {"2024-01-31", kDateTime, false},      // a date is no date-time
    {"2024-01-31 24:00:00", kDateTime, false},
    {"2024-01-31 23:60:00", kDateTime, false},
    {"2024-01-31 23:59:60", kDateTime, false},
    {"2024-01-31T23:59:59", kDateTime, false},
    {"2024-01-31  3:59:59", kDateTime, false},
    {"2024-01-31 3:59:59", kDateTime, true},    // an early hour as "h:mm:ss" writes it
    {"2024-01-31 0:00:00", kDateTime, true},
    {"2024-01-31 123:59:59", kDateTime, false},
    {"2024-01-31 3:5:59", kDateTime, false},
    {"2024-01-31 :59:59", kDateTime, false},
    {"2024-01-31 23:59:59.5", kDateTime, false},
    {"2024-01-31 23-59-59", kDateTime, false},
    {"2023-02-29 00:00:00", kDateTime, false},
    {"0999-01-01 00:00:00", kDateTime, false},
    {"2024-01-31 2\xd9\xa3:59:5", kDateTime, false},  // a non-ASCII digit, same length
};

}  // namespace

TEST(LoaderPlainDateText, AcceptsExactlyThePlainForms)
{
    for (const PlainDateCase &c : kPlainDateCases) {
        SCOPED_TRACE(std::string(c.text) + (c.kind == kDate ? " date" : " datetime"));
        EXPECT_EQ(IsPlainDateText(QByteArrayView(c.text), c.kind), c.plain);
    }
}
