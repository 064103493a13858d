// Text numbers with thousands separators in a one-workbook session run from the command line: a
// grouping in threes is read as one, both with and without a decimal separator; a misplaced one
// sends its row to the bad-rows file instead of losing its commas. A field reads the decimal
// separator that all of its sample's text amounts fit, whichever of them comes first, through
// every write method and the SQL file, and refuses an amount that does not fit it.
#include "CmdLineFixtures.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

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

// Text cells into argv[1] (.xlsx, openpyxl) and argv[2] (.xls, xlwt), sheet "Data": the header
// argv[4] (a JSON list) and the rows argv[3] (a JSON list of lists; null leaves a cell empty).
const char *kTextWorkbooksScript = R"(
import sys, json, openpyxl, xlwt
header, rows = json.loads(sys.argv[4]), json.loads(sys.argv[3])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(header)
for row in rows:
    ws.append(row)
wb.save(sys.argv[1])
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
for r, row in enumerate([header] + rows):
    for c, value in enumerate(row):
        if value is not None:
            sheet.write(r, c, value)
book.save(sys.argv[2])
)";

// A column of text amounts and what each becomes under C and en_US, and under de_DE; nullptr where
// the value is refused with its row.
struct TAmountColumn {
    QStringList texts;
    QList<const char *> pointLocale;
    QList<const char *> commaLocale;
};

const QList<TAmountColumn> kAgreeingColumns = {
    {{"1,250.00", "2,000", "3,500"}, {"1250", "2000", "3500"}, {"1250", "2000", "3500"}},
    {{"2,000", "1,250.00"}, {"2000", "1250"}, {"2000", "1250"}},
    {{"0,250", "1,234"}, {"0.25", "1.234"}, {"0.25", "1.234"}},
    {{"(1,234)", "1,234", "-1,234", "1,234-"}, {"-1234", "1234", "-1234", "-1234"}, {"-1.234", "1.234", "-1.234", "-1.234"}},
    {{"1.234,5", "2.000"}, {"1234.5", "2000"}, {"1234.5", "2000"}},
    {{"1,234"}, {"1234"}, {"1.234"}},
};
// Its values fit no one reading: the one of the locale is taken on the tie, and the other value refused.
const TAmountColumn kDisagreeingColumn = {{"1,234.5", "2,5"}, {"1234.5", nullptr}, {nullptr, "2.5"}};

class SessionTextAmountsTest : public CmdLineTest {
protected:
    // Each column twice, into DECIMAL(14,4) "c<i>" and DOUBLE "f<i>", behind an "id" column; both
    // workbooks of those rows, .xlsx and .xls.
    QStringList Workbooks(const QString &name, const QList<TAmountColumn> &columns)
    {
        QJsonArray header = {QStringLiteral("id")};
        qsizetype rowCount = 0;
        for (int i = 0; i < columns.size(); ++i) {
            header << QStringLiteral("c%1").arg(i + 1) << QStringLiteral("f%1").arg(i + 1);
            rowCount = std::max(rowCount, columns[i].texts.size());
        }
        QJsonArray rows;
        for (qsizetype r = 0; r < rowCount; ++r) {
            QJsonArray row = {int(r + 1)};
            for (const TAmountColumn &column : columns) {
                const QJsonValue text = r < column.texts.size() ? QJsonValue(column.texts[r]) : QJsonValue();
                row << text << text;
            }
            rows << row;
        }
        const QStringList books = {Path(name + QStringLiteral(".xlsx")), Path(name + QStringLiteral(".xls"))};
        EXPECT_EQ(RunPython(kTextWorkbooksScript, {books[0], books[1], QString::fromUtf8(QJsonDocument(rows).toJson()),
                                                   QString::fromUtf8(QJsonDocument(header).toJson())}),
                  QString());
        return books;
    }

    // The table of the columns for the write method, with the rows batch update and upsert find.
    void CreateTable(const QString &table, int columnCount, int rowCount, TWriteMethod method)
    {
        QString ddl = QStringLiteral("create table %1 (id int primary key").arg(table);
        for (int i = 1; i <= columnCount; ++i)
            ddl += QStringLiteral(", c%1 decimal(14,4), f%1 double").arg(i);
        if (method == TWriteMethod::OneByOne)
            ddl += QStringLiteral(", b blob");
        if (method == TWriteMethod::ValuesArray)
            ddl += QStringLiteral(", seq int not null auto_increment, key (seq)");
        Exec(ddl + QLatin1Char(')'));
        for (int id = 1; id <= rowCount; ++id)
            if (method == TWriteMethod::BatchUpdate || (method == TWriteMethod::BatchUpsert && id == 2))
                Exec(QStringLiteral("insert into %1 (id) values (%2)").arg(table).arg(id));
    }

    QString RunColumns(const QString &workbook, const QString &table, int columnCount, TWriteMethod method,
                       const QString &locale, TSessionRun &run)
    {
        QString columns = QStringLiteral("1");
        QString fields = QStringLiteral("id*int**");
        for (int i = 1; i <= columnCount; ++i) {
            columns += QStringLiteral("|%1|%2").arg(2 * i).arg(2 * i + 1);
            fields += QStringLiteral("|c%1*decimal(14,4)**|f%1*double**").arg(i);
        }
        run = RunSession(CellSession(workbook, table, method, columns, fields, 10), locale, method);
        QStringList select;
        for (int i = 1; i <= columnCount; ++i)
            select << QStringLiteral("ifnull(c%1, 'NULL'), ifnull(f%1, 'NULL')").arg(i);
        return QStringLiteral("select id, %1 from %2 order by id").arg(select.join(QStringLiteral(", ")), table);
    }

    // The rows of a query, or rows as a query gives them, one line each, as gtest shows them readably.
    std::string Lines(const QString &sql) { return Lines(Rows(sql)); }
    static std::string Lines(const QStringList &rows) { return rows.join(u'\n').toStdString(); }

    // The rows the table holds afterwards: each stored row with its values, and a row that batch
    // update or upsert found but whose values were refused as it was before, with NULLs.
    static QStringList ExpectedRows(const QList<TAmountColumn> &columns, bool commaLocale, TWriteMethod method)
    {
        qsizetype rowCount = 0;
        for (const TAmountColumn &column : columns)
            rowCount = std::max(rowCount, column.texts.size());
        QStringList rows;
        for (qsizetype r = 0; r < rowCount; ++r) {
            QStringList row = {QString::number(r + 1)};
            bool refused = false;
            for (const TAmountColumn &column : columns) {
                const QList<const char *> &values = commaLocale ? column.commaLocale : column.pointLocale;
                if (r >= values.size()) {
                    row << QStringLiteral("NULL") << QStringLiteral("NULL");
                    continue;
                }
                refused = refused || !values[r];
                const QString value = values[r] ? QString::fromLatin1(values[r]) : QString();
                row << QString::number(value.toDouble(), 'f', 4) << value;
            }
            const bool found = method == TWriteMethod::BatchUpdate || (method == TWriteMethod::BatchUpsert && r == 1);
            if (refused && found)
                row = QStringList{QString::number(r + 1)} + QStringList(2 * columns.size(), QStringLiteral("NULL"));
            if (!refused || found)
                rows << row.join(QLatin1Char('|'));
        }
        return rows;
    }
};

// Every column of the table above, into DECIMAL and DOUBLE, under each locale through each write
// method and the SQL file, from .xlsx and .xls in turn.
TEST_F(SessionTextAmountsTest, ATextAmountTakesTheDecimalSeparatorItsWholeSampleFits)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    const QStringList agreeing = Workbooks(QStringLiteral("agreeing"), kAgreeingColumns);
    const QStringList disagreeing = Workbooks(QStringLiteral("disagreeing"), {kDisagreeingColumn});
    int number = 0;
    for (const char *localeName : {"C", "en_US", "de_DE"}) {
        const QString locale = QLatin1String(localeName);
        const bool commaLocale = locale == QLatin1String("de_DE");
        for (const TWriteMethod method : kEveryMethod) {
            const int book = number % 2;
            SCOPED_TRACE(QStringLiteral("%1 through %2 from %3")
                             .arg(locale, QLatin1String(MethodName(method)), QFileInfo(agreeing[book]).suffix())
                             .toStdString());
            const QString table = QStringLiteral("a%1").arg(++number);
            CreateTable(table, int(kAgreeingColumns.size()), 4, method);
            TSessionRun run;
            const QString select = RunColumns(agreeing[book], table, int(kAgreeingColumns.size()), method, locale, run);
            EXPECT_EQ(run.Session.ExitCode, 0) << run.Session.Err.toStdString() << run.Log.toStdString();
            EXPECT_FALSE(run.Session.Err.contains(QLatin1String("decimal separator"))) << run.Session.Err.toStdString();
            if (method == TWriteMethod::SqlFile)
                EXPECT_EQ(run.Load.ExitCode, 0) << run.Load.Err.toStdString();
            EXPECT_EQ(Lines(select), Lines(ExpectedRows(kAgreeingColumns, commaLocale, method)));

            const QString mixed = QStringLiteral("m%1").arg(number);
            CreateTable(mixed, 1, 2, method);
            const QString badFile = Path(QFileInfo(disagreeing[book]).completeBaseName() + QStringLiteral("_bad.csv"));
            QFile::remove(badFile);
            const QString mixedSelect = RunColumns(disagreeing[book], mixed, 1, method, locale, run);
            EXPECT_EQ(run.Session.ExitCode, 2) << run.Session.Err.toStdString() << run.Log.toStdString();
            if (method == TWriteMethod::SqlFile)
                EXPECT_EQ(run.Load.ExitCode, 0) << run.Load.Err.toStdString();
            EXPECT_EQ(Lines(mixedSelect), Lines(ExpectedRows({kDisagreeingColumn}, commaLocale, method)));
            const QString refused = commaLocale ? QStringLiteral("1,234.5") : QStringLiteral("2,5");
            const QString separator = commaLocale ? QStringLiteral("\",\"") : QStringLiteral("\".\"");
            const QString bad = ReadText(badFile);
            EXPECT_TRUE(bad.contains(refused)) << bad.toStdString();
            // One warning before the first row names the field, the separator taken and the value.
            const QString start = QStringLiteral("The sample values of field c1 do not agree on the decimal separator");
            for (const QString &output : {run.Session.Err, run.Log}) {
                EXPECT_EQ(output.count(start), 1) << output.toStdString();
                const qsizetype warning = output.indexOf(start);
                const QString line = output.mid(warning, output.indexOf(QLatin1Char('\n'), warning) - warning);
                EXPECT_TRUE(line.contains(separator) && line.contains(QLatin1Char('"') + refused + QLatin1Char('"')))
                    << line.toStdString();
            }
            EXPECT_TRUE(run.Log.contains(QLatin1Char('\'') + refused + QStringLiteral("' does not fit its field")))
                << run.Log.toStdString();
        }
    }
}

}  // namespace
