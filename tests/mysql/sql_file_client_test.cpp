// The SQL file of a saved session, run through the mariadb client as a user would
// ("mariadb < file.sql", the client at its own default character set), gives the table the same
// session gives when it writes straight into the database: quotes, backslashes, NUL, CR LF, emoji
// and 32,000-character texts, from .xls and .xlsx workbooks written by python.
#include "CmdLineFixtures.h"

using namespace cmdlinetest;

namespace {

// argv[1] the workbook, argv[2] "xls" or "xlsx". Sheet "Data" with id and body. openpyxl refuses
// control characters other than tab and line breaks in a text, so only the .xls has them; an XML
// reader takes a CR LF of an .xlsx for a line feed, so the .xls carries the CR LF that must stay.
const char *kTextsScript = R"(
import sys
texts = [
    "it's \"quoted\" and ''doubled''",
    "back\\slash \\' \\\\ and a last \\",
    "line\r\nbreak and\rcarriage return\ttab\nline feed",
    "emoji \U0001F600 and \u6f22\u5b57 and Gr\u00f6\u00dfe",
    ("x'\\ab" * 6400)[:31989] + "\U0001F600 32000 end",
]
if sys.argv[2] == "xls":
    texts += ["control \x01\x1b\x7f characters", "nul\x00inside"]
rows = [["id", "body"]] + [[i, t] for i, t in enumerate(texts, 1)]
if sys.argv[2] == "xls":
    import xlwt
    book = xlwt.Workbook()
    sheet = book.add_sheet("Data")
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            sheet.write(r, c, value)
    book.save(sys.argv[1])
else:
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Data"
    for row in rows:
        ws.append(row)
    wb.save(sys.argv[1])
)";

class SqlFileClientTest : public CmdLineTest {
protected:
    QString Session(const QString &name, const QString &workbook, const QString &table, const QString &sqlFile)
    {
        const QString session = Path(name + QStringLiteral(".xlf"));
        QStringList entries = {QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                               QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                               QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|body"),
                               QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                               QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=") + table,
                               QStringLiteral("LoadType=0"), QStringLiteral("DestFields=id*int**|body*longtext**"),
                               QStringLiteral("ErrorsToAllow=0")};
        if (!sqlFile.isEmpty()) entries << QStringLiteral("SaveToSqlFile=") + sqlFile;
        WriteText(session, SessionText(entries));
        return session;
    }

    // "mariadb < file": without option files, so the client's own default character set applies.
    TCall RunClient(const QString &sqlFile)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MYSQL_PWD"), FServer->password);
        QProcess client;
        client.setProcessEnvironment(environment);
        client.setStandardInputFile(sqlFile);
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--host=") + FServer->host,
                      QStringLiteral("--port=%1").arg(FServer->port), QStringLiteral("--user=") + FServer->user,
                      QStringLiteral("--database=") + Database()});
        TCall call;
        if (!client.waitForFinished(60000)) {
            client.kill();
            client.waitForFinished();
            return call;
        }
        call.ExitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -1;
        call.Err = QString::fromLocal8Bit(client.readAllStandardError());
        return call;
    }

    QStringList HexRows(const QString &table)
    {
        return Rows(QStringLiteral("select id, char_length(body), hex(body) from `%1` order by id").arg(table));
    }
};

TEST_F(SqlFileClientTest, TheClientLoadsTheFileIntoTheTableADirectImportGives)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    struct Case {
        const char *kind;
        int rows;
    };
    for (const Case &c : {Case{"xls", 7}, Case{"xlsx", 5}}) {
        const QString kind = QString::fromLatin1(c.kind);
        SCOPED_TRACE(c.kind);
        const QString workbook = Path(QStringLiteral("texts.") + kind);
        ASSERT_EQ(RunPython(kTextsScript, {workbook, kind}), QString());
        const QString direct = QStringLiteral("direct_") + kind;
        const QString viaFile = QStringLiteral("file_") + kind;
        for (const QString &table : {direct, viaFile})
            Exec(QStringLiteral("create table `%1` (id int primary key, body longtext) default charset=utf8mb4").arg(table));

        const TCall imported = StartProgram(Logon() << QStringLiteral("session=") + Session(direct, workbook, direct, QString()));
        ASSERT_EQ(imported.ExitCode, 0) << imported.Err.toStdString();
        const QString sqlFile = Path(viaFile + QStringLiteral(".sql"));
        const TCall written = StartProgram(Logon() << QStringLiteral("session=") + Session(viaFile, workbook, viaFile, sqlFile));
        ASSERT_EQ(written.ExitCode, 0) << written.Err.toStdString();
        const QString script = ReadText(sqlFile);
        EXPECT_TRUE(script.startsWith(QStringLiteral("SET NAMES utf8mb4;\r\n"))) << script.left(200).toStdString();

        const TCall loaded = RunClient(sqlFile);
        EXPECT_EQ(loaded.ExitCode, 0) << loaded.Err.toStdString();
        const QStringList expected = HexRows(direct);
        ASSERT_EQ(expected.size(), c.rows);
        EXPECT_EQ(HexRows(viaFile), expected);

        // The direct import itself kept what the file must restore.
        const QStringList bodies = Rows(QStringLiteral("select hex(body) from `%1` order by id").arg(direct));
        EXPECT_TRUE(bodies.value(3).contains(QStringLiteral("F09F9880"))) << "emoji";
        EXPECT_EQ(Rows(QStringLiteral("select char_length(body) from `%1` where id = 5").arg(direct)),
                  QStringList{QStringLiteral("32000")});
        if (kind == u"xls") {
            EXPECT_TRUE(bodies.value(2).startsWith(QStringLiteral("6C696E650D0A"))) << "CR LF";
            EXPECT_TRUE(bodies.value(5).contains(QStringLiteral("011B7F"))) << "control characters";
            EXPECT_TRUE(bodies.value(6).startsWith(QStringLiteral("6E756C00"))) << "NUL";
        }
    }
}

}  // namespace
