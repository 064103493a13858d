// Text numbers with thousands separators in a one-workbook session run from the command line: a
// grouping in threes is read as one, both with and without a decimal separator; a misplaced one
// sends its row to the bad-rows file instead of losing its commas.
#include "CmdLineFixtures.h"

using namespace cmdlinetest;

namespace {

class SessionTextNumbersTest : public CmdLineTest {};

TEST_F(SessionTextNumbersTest, GroupingIsReadOnlyInThrees)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString workbook = Path(QStringLiteral("amounts.xlsx"));
    ASSERT_EQ(RunPython(kTextWorkbookScript, {workbook, QStringLiteral(R"([[1, "1,234,567.5"], [2, "1,2,3"], [3, "-7,654,321"],
                                                                          [4, "12,34.5"], [5, "1,234"]])"),
                                              QStringLiteral(R"(["id", "amount"])")}),
              QString());
    Exec(QStringLiteral("create table amounts (id int primary key, amount decimal(12,2))"));
    const QString session = Path(QStringLiteral("amounts.xlf"));
    WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                    QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                    QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|amount"),
                                    QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                    QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=amounts"),
                                    QStringLiteral("LoadType=0"), QStringLiteral("DestFields=id*int**|amount*decimal**"),
                                    QStringLiteral("ErrorsToAllow=0")}));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session);
    EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select id, amount from amounts order by id")),
              (QStringList{QStringLiteral("1|1234567.50"), QStringLiteral("3|-7654321.00"), QStringLiteral("5|1234.00")}));
    const QString bad = ReadText(Path(QStringLiteral("amounts_bad.csv")));
    for (const char *value : {"1,2,3", "12,34.5"})
        EXPECT_TRUE(bad.contains(QLatin1String(value))) << bad.toStdString();
}

}  // namespace
