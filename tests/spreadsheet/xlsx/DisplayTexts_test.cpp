// Display texts of workbooks written by other programs, where number formats once changed values
// silently: exponents of three digits, empty format sections, dates before 1 March 1900 (numbers
// and ISO date cells), and the East Asian built-in date and time ids.
#include "spreadsheet/cells/XLSBook.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString FixtureDir() { return testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx"); }

// Column A of the first sheet, row by row, as the import reads it (en-US texts).
QStringList ColumnTexts(const QString &path)
{
    TXLSBook book;
    book.SetXlsxReader(std::make_unique<TXLSReadXLSX>());
    book.SetFormatSettings(TFormatSettings::EnglishUS());
    book.LoadFromFile(path);
    TXLSWorksheet &sheet = book.GetItems(0);
    QStringList texts;
    for (int row = 0; row <= sheet.GetLastRow(); ++row) texts << sheet.GetAsFmtString(0, row);
    return texts;
}

TEST(DisplayTexts, NumberFormatsKeepTheValue)
{
    // Written by libxlsxwriter (make_xlsxwriter_values.c), one row per case in this order.
    const QStringList texts = ColumnTexts(FixtureDir() + QStringLiteral("/xlsxwriter_values.xlsx"));
    QStringList expected = {
        // exponents keep every digit
        "1.23456780E+142", "2.5E+100", "1.50E-120",
        // an empty section is absent, a present one holds
        "0", "-5", "zero",
        // dd/mm/yyyy on serials 1, 45, 59, 60, 61 and 0
        "01/01/1900", "14/02/1900", "28/02/1900", "29/02/1900", "01/03/1900", "00/01/1900",
        "02/01/1900 06:14:24", "00/01/1900 12:00",
        // built-in ids 14 and 22
        "2/14/1900", "2/29/1900",
    };
    // ids 27-31, 34-36 and 50-58 render as id 14, ids 32 and 33 as id 20
    for (int i = 0; i < 17; ++i) expected << QStringLiteral("7/1/2002");
    expected << QStringLiteral("6:00:00 PM") << QStringLiteral("6:00:00 PM");
    // an id with no format of any kind stays a general number
    expected << QStringLiteral("37438.5");
    ASSERT_EQ(texts.size(), expected.size());
    for (qsizetype i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], expected[i]) << "row " << i + 1;
}

TEST(DisplayTexts, IsoDateCellsOfEarly1900)
{
    // Written by openpyxl as t="d" cells (make_openpyxl.py).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int exit = QProcess::execute(testenv::systemPython(), {FixtureDir() + QStringLiteral("/make_openpyxl.py"), dir.path()});
    if (exit != 0) {
        if (testenv::underCi()) FAIL() << "python3-openpyxl is needed";
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    const QStringList expected = {"01/01/1900", "14/02/1900", "28/02/1900", "01/03/1900", "02/01/1900 06:14:24",
                                  "00/01/1900 12:00", "01/07/2002"};
    EXPECT_EQ(ColumnTexts(dir.path() + QStringLiteral("/openpyxl_iso_1900.xlsx")), expected);
}

TEST(DisplayTexts, IsoDatesBecomeSerialsOfTheirDateSystem)
{
    struct Case {
        const char *text;
        bool date1904;
        bool isDate;
        double serial;
    } cases[] = {
        {"1900-01-01", false, true, 1},
        {"1900-02-28", false, true, 59},
        {"1900-02-29", false, true, 60},
        {"1900-02-29T12:00:00", false, true, 60.5},
        {"1900-03-01", false, true, 61},
        {"2024-02-29", false, true, 45351},
        {"12:00:00", false, true, 0.5},
        {"1904-01-01", true, true, 0},
        // days that no calendar has are no dates: the cell keeps its text
        {"1900-02-29", true, false, 0},
        {"2023-02-29", false, false, 0},
        {"2021-04-31", false, false, 0},
        {"2100-02-29", false, false, 0},
        {"1899-12-31", false, false, 0},
    };
    for (const Case &c : cases) {
        double serial = -1;
        EXPECT_EQ(IsoTextToSerialDate(c.text, c.date1904, serial), c.isDate) << c.text;
        if (c.isDate) {
            EXPECT_DOUBLE_EQ(serial, c.serial) << c.text;
        }
    }
}

}  // namespace
