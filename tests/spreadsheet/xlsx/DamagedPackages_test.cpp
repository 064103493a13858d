// Workbooks that other readers open although their package departs from the usual one (Strict and
// pre-release namespaces, backslash names, a wrong checksum, lost relationships, lower-case
// references, a row 0) load with their values, and say what was read past. The workbooks are
// written by openpyxl and then altered (make_damaged.py).
#include "XlsxModel.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogAppender.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// What reaches the "Global" logger while it lives.
class TLogCapture : public TLogAppender {
public:
    // The logger is handed a bare pointer to this object, so the destructor has to take it out
    // again before the object is gone.
    TLogCapture() { TLog::GetGlobalLogger()->AddAppender(this); }
    ~TLogCapture() override { TLog::GetGlobalLogger()->RemoveAppender(this); }
    void Append(const QString &text) override { Lines.append(text); }
    QStringList Lines;
};

struct DamagedCase {
    const char *file;
    const char *warning;  // a line the log must hold; nullptr: no warning at all
    int sheets;           // sheets read (a skipped one is not among them)
};

const DamagedCase kDamagedCases[] = {
    {"strict.xlsx", nullptr, 2},
    {"prerelease_main.xlsx", nullptr, 2},
    {"prerelease_2.xlsx", nullptr, 2},
    {"prerelease_sstitem.xlsx", nullptr, 2},
    {"backslash_names.xlsx", nullptr, 2},
    {"wrong_crc.xlsx", "ZIP entry xl/worksheets/sheet1.xml: its CRC-32 does not match; the part is read as it inflated", 2},
    {"no_package_rels.xlsx", "the package relationships _rels/.rels are missing; the workbook is read from xl/workbook.xml", 2},
    {"damaged_package_rels.xlsx", "the package relationships _rels/.rels are damaged (_rels/.rels, line 1: ", 2},
    {"sheet_rid_unknown.xlsx", "sheet \"More\" is skipped: its relationship id \"rId99\" names no part", 1},
    {"sheet_rid_empty.xlsx", "sheet \"More\" is skipped: it has no relationship id", 1},
    {"sheet_part_missing.xlsx", "sheet \"More\" is skipped: its part xl/worksheets/sheet2.xml is missing", 1},
    {"lowercase_refs.xlsx", nullptr, 2},
    {"row_zero.xlsx", "sheet \"Data\": xl/worksheets/sheet1.xml, line 1: row number 0 does not exist; the row is skipped", 2},
};

// The workbooks are made once for the whole suite and shared by its tests. Folder and Made
// together tell three states apart: no Folder means openpyxl is missing, a Folder without Made
// means the script failed, and both mean the files are there.
class DamagedPackages : public ::testing::TestWithParam<DamagedCase> {
public:
    static void SetUpTestSuite()
    {
        // Leaves Folder null, which each test then turns into a skip, or into a failure under CI.
        if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) return;
        Folder = std::make_unique<QTemporaryDir>();
        const QString script = testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/make_damaged.py");
        // QProcess::execute() gives the exit code, or a negative number when the program crashes
        // or cannot start, so only 0 counts as made.
        Made = QProcess::execute(testenv::systemPython(), {script, Folder->path()}) == 0;
    }
    // Deleting the QTemporaryDir also removes the generated workbooks from the disk.
    static void TearDownTestSuite() { Folder.reset(); }

    static inline std::unique_ptr<QTemporaryDir> Folder;
    static inline bool Made = false;
};

// A file that cannot be opened gives an empty array, the same as an empty file. The parameterized
// test checks for that before it reads.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_P(DamagedPackages, LoadWithTheirValues)
{
    if (!Folder) {
        if (testenv::underCi()) FAIL() << "python3-openpyxl is needed";
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    ASSERT_TRUE(Made) << "make_damaged.py failed";
    const DamagedCase &c = GetParam();
    const QByteArray bytes = ReadFile(Folder->filePath(QLatin1String(c.file)));
    ASSERT_FALSE(bytes.isEmpty()) << c.file;
    // Must exist before the read, since it sees only what is logged during its lifetime.
    TLogCapture log;
    xlsxtest::Model model;
    model.Read(bytes);
    // Stops the test when the count is wrong, because the checks below access the sheets by index.
    ASSERT_EQ(model.Manager.Worksheets().Count(), c.sheets);
    EXPECT_EQ(model.Sheet(0).Name(), QStringLiteral("Data"));
    EXPECT_EQ(model.Describe(QStringLiteral("A1")), "s:name");
    EXPECT_EQ(model.Describe(QStringLiteral("B1")), "s:amount");
    EXPECT_EQ(model.Describe(QStringLiteral("A2")), "s:apple");
    EXPECT_EQ(model.Describe(QStringLiteral("B2")), "n:12.5");
    EXPECT_EQ(model.Describe(QStringLiteral("A3")), "s:pear");
    EXPECT_EQ(model.Describe(QStringLiteral("B3")), "n:-3");
    EXPECT_EQ(model.Describe(QStringLiteral("A4")), "none") << "nothing beyond the data";
    // In the cases with one sheet it is "More" that was skipped, so "Data" is still sheet 0 and
    // its checks above hold for every case.
    if (c.sheets > 1) {
        EXPECT_EQ(model.Sheet(1).Name(), QStringLiteral("More"));
        EXPECT_EQ(model.Describe(QStringLiteral("A1"), 1), "n:7");
    }
    const QString joined = log.Lines.join(u'\n');
    // With an expected warning, other log lines are allowed beside it. Without one, a single line
    // of any kind fails the case, so a harmless departure must be read in silence.
    if (c.warning)
        EXPECT_TRUE(joined.contains(QStringLiteral("test.xlsx: ") + QLatin1String(c.warning))) << joined.toStdString();
    else
        EXPECT_TRUE(log.Lines.isEmpty()) << joined.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Workbooks, DamagedPackages, ::testing::ValuesIn(kDamagedCases), [](const auto &info) {
    std::string n = info.param.file;
    // Turns "strict.xlsx" into "strict_xlsx", as test names take no dots. The cast is needed
    // because isalnum() is undefined for negative char values.
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// Deflate data that does not inflate is still an error, and it names the part.
TEST(DamagedPackagesRefused, APartThatDoesNotInflateNamesThePart)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) {
        if (testenv::underCi()) FAIL() << "python3-openpyxl is needed";
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    // This test belongs to another suite, so the shared Folder is not set up for it and it makes
    // its own set.
    QTemporaryDir folder;
    ASSERT_EQ(QProcess::execute(testenv::systemPython(),
                                {testenv::testDataDir() + QStringLiteral("/spreadsheet/xlsx/make_damaged.py"), folder.path()}),
              0);
    xlsxtest::Model model;
    // Stays empty when the read succeeds, so a broken part that is accepted fails the check below
    // as well.
    QString message;
    try {
        model.Read(ReadFile(folder.filePath(QStringLiteral("broken_deflate.xlsx"))));
    } catch (const Exception &e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(QStringLiteral("ZIP entry xl/worksheets/sheet1.xml is damaged"))) << message.toStdString();
}

}  // namespace
