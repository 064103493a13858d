// Workbooks written by other programs (openpyxl at test time; libxlsxwriter and gnumeric as kept
// fixtures) hold the same values for this reader as for python3-openpyxl.
#include "XlsxModel.h"
#include "spreadsheet/xlsx/xpParserXLSX.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

QString FixtureDir() { return testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx"); }

// Undoes the escapes that keep a text on one line and in one tab-separated field of the dump.
QString Unescape(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // The index moves past the escaped character, so the second of two backslashes does not
        // start a new escape: two backslashes and an n become one backslash and the letter n, not
        // a line break.
        const QChar next = text[++i];
        out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

// openpyxl hands "_x000D_" out as written; Excel, and this reader, read it as the character it
// escapes, so openpyxl's text is compared after that step.
QString SpreadsheetText(QString text)
{
    // Decoding happens in place and returns the new length, to which the text is then cut: the
    // seven characters of "_x000D_" shrink to one.
    text.resize(DecodeXmlEscapes(reinterpret_cast<char16_t *>(text.data()), text.size()));
    return text;
}

// Our description of a cell and openpyxl's agree: numbers within rounding, texts exactly, errors
// by literal (a literal we do not know stays text).
bool Agree(const std::string &ours, const QString &theirs, std::string &why)
{
    // Only the first colon separates kind and value, so "s:12:30" has the value "12:30".
    const QString kind = theirs.section(u':', 0, 0), value = theirs.section(u':', 1);
    const QString mine = QString::fromStdString(ours);
    const QString myKind = mine.section(u':', 0, 0), myValue = mine.section(u':', 1);
    // Set before any comparison, so the explanation is there whichever return is taken.
    why = "ours " + ours + ", openpyxl " + theirs.toStdString();
    if (kind == QLatin1String("n")) {
        // Our kinds carry an "f" in front for formula results. The other side makes no such
        // difference, so both forms are accepted here and for the other kinds.
        if (myKind != QLatin1String("n") && myKind != QLatin1String("fn")) return false;
        const double a = myValue.toDouble(), b = value.toDouble();
        // The tolerance is absolute up to 1 and relative above: 1e-9 for 0.5, but about 4.5e-5 for
        // the serial 45351.5.
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    }
    if (kind == QLatin1String("s"))
        return (myKind == QLatin1String("s") || myKind == QLatin1String("fs")) && myValue == SpreadsheetText(Unescape(value));
    if (kind == QLatin1String("b")) return (myKind == QLatin1String("b") || myKind == QLatin1String("fb")) && myValue == value;
    if (kind == QLatin1String("e")) {
        // Our side describes an error by its code and the dump by its literal, so the literal is
        // translated first. Code 0 means it is unknown, and then the cell must hold that literal
        // as text.
        const int code = ErrorTextToCode(QStringView(value));
        if (code == 0) return (myKind == QLatin1String("s") || myKind == QLatin1String("fs")) && myValue == value;
        return (myKind == QLatin1String("e") || myKind == QLatin1String("fe")) && myValue.toInt() == code;
    }
    return false;
}

// Walks the sheet with the position kept in the cells object, which is why it is not taken as
// const.
int NonBlankCells(TXLSCellMMU &cells)
{
    int count = 0;
    cells.BeginRows(-1);
    while (cells.NextRow())
        while (cells.NextCell())
            if (TXLSCellMMU::XLate(cells.CurrentCell().Code) != xctBlank) ++count;
    return count;
}

// ASSERT macros return from the function they stand in, so a fatal failure ends only this helper
// and the caller goes on with its next file.
void ExpectSameAsOpenpyxl(const QString &path)
{
    QProcess python;
    python.start(testenv::systemPython(), {FixtureDir() + QStringLiteral("/dump_openpyxl.py"), path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    xlsxtest::Model model;
    model.Read(file.readAll());
    std::map<int, int> perSheet;
    for (const QString &line : lines) {
        const QStringList fields = line.split(u'\t');
        // A line holds the sheet index, the cell reference and the value. An unescaped tab in a
        // text would show up here as a fourth field.
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const int sheet = fields[0].toInt();
        ++perSheet[sheet];
        std::string why;
        EXPECT_TRUE(Agree(model.Describe(fields[1], sheet), fields[2], why)) << fields[1].toStdString() << ": " << why;
    }
    // The loop above checks only cells that openpyxl reports. Comparing the counts also finds
    // cells that only our reader has, and a sheet without any line counts as 0.
    for (int i = 0; i < model.Manager.Worksheets().Count(); ++i)
        EXPECT_EQ(NonBlankCells(model.Sheet(i).Cells()), perSheet[i]) << "cells of sheet " << i;
}

bool HaveOpenpyxl()
{
    return testenv::pythonHasModule(QStringLiteral("openpyxl"));
}

TEST(OpenpyxlAgreement, WorkbooksWrittenByOpenpyxl)
{
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    ASSERT_EQ(QProcess::execute(testenv::systemPython(), {FixtureDir() + QStringLiteral("/make_openpyxl.py"), dir.path()}), 0);
    for (const char *name : {"openpyxl.xlsx", "openpyxl_1904.xlsx", "openpyxl_iso_dates.xlsx"}) {
        // Adds the file name to each failure reported inside the helper, which does not print it
        // itself.
        SCOPED_TRACE(name);
        ExpectSameAsOpenpyxl(dir.path() + QLatin1Char('/') + QLatin1String(name));
    }
}

TEST(OpenpyxlAgreement, WorkbooksWrittenByLibxlsxwriterAndGnumeric)
{
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    // These files are kept fixtures, so openpyxl is needed only to read them, not to write them.
    for (const char *name : {"xlsxwriter.xlsx", "xlsxwriter_constmem.xlsx", "ssconvert.xlsx"}) {
        SCOPED_TRACE(name);
        ExpectSameAsOpenpyxl(FixtureDir() + QLatin1Char('/') + QLatin1String(name));
    }
}

TEST(OpenpyxlAgreement, DateSystemAndSheetStates)
{
    if (!HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
    QTemporaryDir dir;
    ASSERT_EQ(QProcess::execute(testenv::systemPython(), {FixtureDir() + QStringLiteral("/make_openpyxl.py"), dir.path()}), 0);
    QFile mac(dir.path() + QStringLiteral("/openpyxl_1904.xlsx"));
    ASSERT_TRUE(mac.open(QIODevice::ReadOnly));
    xlsxtest::Model model;
    model.Read(mac.readAll());
    EXPECT_TRUE(model.Manager.Workbook().Date1904);

    QFile plain(dir.path() + QStringLiteral("/openpyxl.xlsx"));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // The same model is read into again on purpose: the 1904 date system of the first workbook
    // must not carry over into the second.
    model.Read(plain.readAll());
    EXPECT_FALSE(model.Manager.Workbook().Date1904);
    ASSERT_EQ(model.Manager.Worksheets().Count(), 2);
    EXPECT_EQ(model.Sheet(1).Name(), QStringLiteral("Versteckt"));
    EXPECT_EQ(model.Sheet(1).State, 1);
}

}  // namespace
