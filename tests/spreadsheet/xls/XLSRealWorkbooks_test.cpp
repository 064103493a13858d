// Workbooks written by other programs (python3-xlwt, gnumeric's ssconvert as BIFF8 and BIFF5; made by
// tests/data/spreadsheet/xls/make_fixtures.sh) hold the same values through our reader as through
// python3-xlrd: texts, numbers, booleans, errors and the date serials with their date system.
#include "XlsTestSupport.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Prints one line for each value, in a form that ourValues() can match as a plain string. Rows and
// columns count from 0, so 1.5 in cell B3 prints as "2,1=n:1.5". Dates (type 3) go out as their
// serial under "n:", just like numbers (type 2), and %.15g gives the same 15 digits as cellText().
// Empty and blank cells (types 0 and 6) and empty texts are left out.
const char *const XlrdDump = R"PY(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
print("datemode\t%d" % book.datemode)
for s in book.sheets():
    print("sheet\t%s" % s.name)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            t = cell.ctype
            if t in (0, 6) or (t == 1 and cell.value == ""):
                continue
            if t == 1: v = "s:" + cell.value
            elif t in (2, 3): v = "n:%.15g" % cell.value
            elif t == 4: v = "b:%d" % cell.value
            else: v = "e:" + xlrd.error_text_from_code[cell.value]
            print("%d,%d=%s" % (r, c, v))
)PY";

// A failed run comes back as a list with one explaining line, so the comparison in the test fails
// and shows Python's own error text.
QStringList xlrdValues(const QString &path)
{
    QProcess p;
    p.start(testenv::systemPython(), {QStringLiteral("-c"), QString::fromLatin1(XlrdDump), path});
    // The limit is 60 seconds. A script that ends in time but with a nonzero exit code counts as
    // failed too, since its output may be cut short.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {QStringLiteral("xlrd failed: ") + QString::fromUtf8(p.readAllStandardError())};
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds the list in the same order as the dump: date system, then each sheet's name followed by
// its cells. The lists are compared element by element, so a changed order fails as surely as a
// changed value.
QStringList ourValues(const QString &path)
{
    auto book = xlstest::newBook();
    book->LoadFromFile(path);
    QStringList out{QStringLiteral("datemode\t%1").arg(book->Model().Workbook().Date1904 ? 1 : 0)};
    for (int s = 0; s < book->GetCount(); ++s) {
        out << QStringLiteral("sheet\t") + book->GetItems(s).GetName();
        // The dump has no line for a blank cell or an empty text, so entries such as "3,2=blank"
        // and "3,2=s:" are dropped here as well.
        for (const QString &c : xlstest::allCells(*book, s))
            if (!c.endsWith(QLatin1String("=blank")) && !c.endsWith(QLatin1String("=s:"))) out << c;
    }
    return out;
}

}  // namespace

// The parameter is a fixture's file name. The plain TESTs below can share this suite name because
// the parameterized ones are registered under "Fixtures/WrittenByOtherPrograms".
class WrittenByOtherPrograms : public ::testing::TestWithParam<const char *> {};

TEST_P(WrittenByOtherPrograms, HoldTheValuesXlrdReads)
{
    if (!testenv::pythonHasModule(QStringLiteral("xlrd"))) {
        // On a CI machine a missing module is a failure, because a skip there would hide that the
        // comparison never ran.
        if (testenv::underCi()) FAIL() << "python3-xlrd is missing";
        GTEST_SKIP() << "python3-xlrd is not installed";
    }
    const QString path = testenv::testDataDir() + QStringLiteral("/spreadsheet/xls/") + QLatin1String(GetParam());
    const QStringList ours = ourValues(path);
    EXPECT_EQ(ours, xlrdValues(path));
    // Two nearly empty lists would agree as well, so a minimum length shows that real cells were
    // compared.
    EXPECT_GT(ours.size(), 10);
}

// Test names may hold only letters, digits and underscores, which rules out the dotted file names.
// The index is used instead: File1 is gnumeric_biff8.xls.
INSTANTIATE_TEST_SUITE_P(Fixtures, WrittenByOtherPrograms,
                         ::testing::Values("xlwt_values.xls", "gnumeric_biff8.xls", "gnumeric_biff5.xls"),
                         [](const auto &info) { return "File" + std::to_string(info.index); });

TEST(WrittenByOtherPrograms, DateCellsKeepTheirDateFormatsInBothVersions)
{
    for (const char *name : {"gnumeric_biff8.xls", "gnumeric_biff5.xls"}) {
        auto book = xlstest::newBook();
        book->LoadFromFile(testenv::testDataDir() + QStringLiteral("/spreadsheet/xls/") + QLatin1String(name));
        // FindCell takes the column first and both count from 0: (2, 1) is C2 and (1, 1) is B2.
        const TXLSCellMMU &cells = book->GetItems(0).Data().Cells();
        const TXmDataStyleSheet &styles = book->Model().StyleSheet();
        // Column C holds date-times formatted "yyyy-mm-dd hh:mm"; column B plain numbers.
        const int dateFormat = styles.NumberFormatIdOfXF(TXLSCellMMU::GetStyleIndex(cells.FindCell(2, 1)));
        const TXmNumberFormat *format = styles.NumberFormats().GetItems(dateFormat);
        ASSERT_NE(format, nullptr) << name;
        EXPECT_TRUE(format->Format.contains(QLatin1String("yy"), Qt::CaseInsensitive)) << name << ": " << format->Format.toStdString();
        // Format id 0 is the general format, so this catches a date format that spreads to plain
        // numbers.
        EXPECT_EQ(styles.NumberFormatIdOfXF(TXLSCellMMU::GetStyleIndex(cells.FindCell(1, 1))), 0) << name;
    }
}

TEST(WrittenByOtherPrograms, CellsOutliveTheFileTheyWereReadFrom)
{
    // The file is mapped while it is read: nothing of the sheets may still point into it after.
    const QString fixture = testenv::testDataDir() + QStringLiteral("/spreadsheet/xls/xlwt_values.xls");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("copy.xls"));
    ASSERT_TRUE(QFile::copy(fixture, path));
    // The reference is read from the fixture itself, which stays untouched, so it shows what the
    // copy's cells must still hold.
    auto reference = xlstest::newBook();
    reference->LoadFromFile(fixture);
    auto book = xlstest::newBook();
    book->LoadFromFile(path);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Overwriting comes first: a text still pointing into the mapped file would now show these
        // bytes. Truncating alone could not show a wrong value, only a failed access.
        file.write(QByteArray(int(file.size()), '\xAB'));
        file.resize(0);
    }
    ASSERT_TRUE(QFile::remove(path));
    const QStringList cells = xlstest::allCells(*book, 0);
    EXPECT_GT(cells.size(), 10);
    EXPECT_EQ(cells, xlstest::allCells(*reference, 0));
    QStringList texts, referenceTexts;
    // Formatted texts are compared over a fixed block of 30 rows and 10 columns, which also covers
    // places without a cell.
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 10; ++c) {
            texts << book->GetItems(0).GetAsFmtString(c, r);
            referenceTexts << reference->GetItems(0).GetAsFmtString(c, r);
        }
    EXPECT_EQ(texts, referenceTexts);
}
