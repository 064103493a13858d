// Which columns a session reads, run from the command line through every write method and the SQL
// file. A session whose "Columns" is empty chooses them again from each workbook's own columns: all
// of them, or the ones "SelectedColumnNames" names (letter case ignored) when the sheet has a
// header. Without a header, "Columns" alone decides. In a folder session, each workbook stores what
// it would store alone, whatever the workbook before it held.
#include "CmdLineFixtures.h"

#include <QFileInfo>

using namespace cmdlinetest;

namespace {

// argv[1] the workbook, sheet "Data"; argv[2] a JSON list of its rows, the header (if any) first.
const char *kRowsScript = R"(
import sys, json, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
for row in json.loads(sys.argv[2]):
    ws.append(row)
wb.save(sys.argv[1])
)";

struct TChoiceCase {
    const char *what;
    // The rows of each workbook as JSON: one workbook makes a one-workbook session, two a folder
    // session over a.xlsx and b.xlsx.
    QStringList books;
    // The session's column keys.
    QStringList keys;
    // The table's fields in map order, "name type"; the first is the key batch update and upsert use.
    QStringList fields;
    // What the table holds afterwards, by key; NULL as "NULL".
    QStringList rows;
};

QString TenRowsOfSixColumns()
{
    QStringList rows{QStringLiteral(R"(["name", "AMOUNT", "qty", "Id", "day", "Note"])")};
    for (int i = 1; i <= 10; ++i)
        rows << QStringLiteral(R"(["n%1", %2, %1, %1, "d", "t%1"])").arg(i).arg(i * 1.25);
    return QLatin1Char('[') + rows.join(QLatin1Char(',')) + QLatin1Char(']');
}

QStringList TenRowsStored()
{
    QStringList rows;
    for (int i = 1; i <= 10; ++i)
        rows << QStringLiteral("%1|%2|t%1").arg(i).arg(i * 1.25, 0, 'f', 2);
    return rows;
}

// Folder sessions over a.xlsx and b.xlsx.
const QList<TChoiceCase> kFolderCases = {
    {"header a,b then a,b,c, Columns empty",
     {R"([["a", "b"], [1, "x1"], [2, "x2"]])", R"([["a", "b", "c"], [3, "w3", "c3"], [4, "w4", "c4"]])"},
     {"Header=-1", "Columns=", "SelectedColumnNames="},
     {"a int", "b varchar(10)", "c varchar(10)"},
     {"1|x1|NULL", "2|x2|NULL", "3|w3|c3", "4|w4|c4"}},
    {"no header, 2 then 3 columns, Columns empty",
     {R"([[1, "n1"], [2, "n2"]])", R"([[3, "w3", "c3"], [4, "w4", "c4"]])"},
     {"Header=0", "Columns=", "SelectedColumnNames="},
     {"id int", "name varchar(10)", "note varchar(10)"},
     {"1|n1|NULL", "2|n2|NULL", "3|w3|c3", "4|w4|c4"}},
    {"SelectedColumnNames=id|name|amt with Columns empty, header id,amt then id,name,amt",
     {R"([["id", "amt"], [1, 1.5], [2, 2.5]])", R"([["id", "name", "amt"], [3, "w3", 3.5], [4, "w4", 4.5]])"},
     {"Header=-1", "Columns=", "SelectedColumnNames=id|name|amt"},
     {"id int", "name varchar(10)", "amt varchar(10)"},
     {"1||1.5", "2||2.5", "3|w3|3.5", "4|w4|4.5"}},
    {"AddFileNameColumn=1, 2 then 3 columns",
     {R"([["id", "name"], [1, "n1"], [2, "n2"]])", R"([["id", "name", "note"], [3, "w3", "c3"], [4, "w4", "c4"]])"},
     {"Header=-1", "Columns=", "SelectedColumnNames=", "AddFileNameColumn=1"},
     {"id int", "name varchar(10)", "note varchar(10)", "src varchar(20)"},
     {"1|n1|a.xlsx|NULL", "2|n2|a.xlsx|NULL", "3|w3|c3|b.xlsx", "4|w4|c4|b.xlsx"}},
    {"Header=0, Columns=1|3, SelectedColumnNames=1|c1",
     {R"([[1, "n1", "c1"], [2, "n2", "c2"]])", R"([[3, "w3", "c3"], [4, "w4", "c4"]])"},
     {"Header=0", "Columns=1|3", "SelectedColumnNames=1|c1"},
     {"id int", "note varchar(10)"},
     {"1|c1", "2|c2", "3|c3", "4|c4"}},
};

const QList<TChoiceCase> kOneWorkbookCases = {
    {"Columns empty, SelectedColumnNames=id|amount|note over six columns",
     {TenRowsOfSixColumns()},
     {"Header=-1", "Columns=", "SelectedColumnNames=id|amount|note"},
     {"id int", "amount decimal(10,2)", "note varchar(10)"},
     TenRowsStored()},
    {"without a header: Columns=2|3, SelectedColumnNames=5|x",
     {R"([[5, 5, "x"], [6, 7, "y"]])"},
     {"Header=0", "Columns=2|3", "SelectedColumnNames=5|x"},
     {"a int", "b varchar(10)"},
     {"5|x", "7|y"}},
};

class SessionColumnChoiceTest : public CmdLineTest {
protected:
    // Each case through every write method and the SQL file, each into a table of its own.
    void RunCases(const QList<TChoiceCase> &cases, const QString &prefix);

    // The case's workbooks in a folder of their own.
    QString WriteBooks(const TChoiceCase &test, const QString &name)
    {
        const QString folder = Path(name);
        QDir().mkpath(folder);
        for (int i = 0; i < test.books.size(); ++i) {
            const QString book = folder + QStringLiteral("/%1.xlsx").arg(QChar(u'a' + i));
            EXPECT_EQ(RunPython(kRowsScript, {book, test.books[i]}), QString());
        }
        return folder;
    }

    // The case's fields as the write method needs them: a binary field (the last text one) makes
    // one_by_one, an auto-increment column turns the loader into values_array; update finds every
    // row, upsert one.
    static QStringList MethodFields(const TChoiceCase &test, TWriteMethod method)
    {
        QStringList fields = test.fields;
        if (method == TWriteMethod::OneByOne) {
            for (qsizetype i = fields.size() - 1; i >= 0; --i) {
                if (fields[i].contains(QLatin1String("varchar"))) {
                    fields[i] = fields[i].section(u' ', 0, 0) + QStringLiteral(" blob");
                    break;
                }
            }
        }
        return fields;
    }

    void CreateTable(const QString &table, const TChoiceCase &test, TWriteMethod method)
    {
        QStringList columns = MethodFields(test, method);
        columns.first() += QStringLiteral(" primary key");
        QString ddl = QStringLiteral("create table %1 (%2").arg(table, columns.join(QStringLiteral(", ")));
        if (method == TWriteMethod::ValuesArray)
            ddl += QStringLiteral(", seq int not null auto_increment, key (seq)");
        Exec(ddl + QLatin1Char(')'));
        const QString key = test.fields.first().section(u' ', 0, 0);
        for (const QString &row : test.rows) {
            const bool found = method == TWriteMethod::BatchUpdate || (method == TWriteMethod::BatchUpsert && row == test.rows.last());
            if (found)
                Exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, key, row.section(u'|', 0, 0)));
        }
    }

    QString WriteSession(const QString &folder, const QString &table, const TChoiceCase &test, TWriteMethod method)
    {
        QStringList destFields;
        for (const QString &field : MethodFields(test, method))
            destFields << field.section(u' ', 0, 0) + u'*' + field.section(u' ', 1) + QStringLiteral("**");
        const int loadType = method == TWriteMethod::BatchUpdate ? 2 : method == TWriteMethod::BatchUpsert ? 3 : 0;
        QStringList entries = test.books.size() > 1
                                  ? QStringList{QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet"),
                                                QStringLiteral("DataFolder=") + folder, QStringLiteral("Filter=*.xlsx")}
                                  : QStringList{QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                                QStringLiteral("SourceFile=") + folder + QStringLiteral("/a.xlsx")};
        entries << QStringLiteral("DestType=Table") << QStringLiteral("MapColumns=1") << QStringLiteral("Sheet=Data")
                << QStringLiteral("DestSchema=") + Database() << QStringLiteral("DestTable=") + table
                << QStringLiteral("LoadType=%1").arg(loadType)
                << QStringLiteral("UpdateKey=") + test.fields.first().section(u' ', 0, 0)
                << QStringLiteral("DestFields=") + destFields.join(u'|')
                << QStringLiteral("SaveToSqlFile=") + (method == TWriteMethod::SqlFile ? Path(QStringLiteral("rows.sql")) : QString())
                << QStringLiteral("ErrorsToAllow=0") << test.keys;
        const QString session = Path(table + (test.books.size() > 1 ? QStringLiteral(".xln") : QStringLiteral(".xlf")));
        WriteText(session, SessionText(entries));
        return session;
    }

    QStringList Stored(const QString &table, const TChoiceCase &test)
    {
        QStringList columns;
        for (const QString &field : test.fields)
            columns << QStringLiteral("ifnull(%1, 'NULL')").arg(field.section(u' ', 0, 0));
        return Rows(QStringLiteral("select %1 from %2 order by %3")
                        .arg(columns.join(QStringLiteral(", ")), table, test.fields.first().section(u' ', 0, 0)));
    }
};

void SessionColumnChoiceTest::RunCases(const QList<TChoiceCase> &cases, const QString &prefix)
{
    int number = 0;
    for (const TChoiceCase &test : cases) {
        const QString folder = WriteBooks(test, prefix + QString::number(++number));
        for (const TWriteMethod method : kEveryMethod) {
            SCOPED_TRACE(QStringLiteral("%1 through %2").arg(QLatin1String(test.what), QLatin1String(MethodName(method))).toStdString());
            const QString table = QStringLiteral("%1%2_%3").arg(prefix).arg(number).arg(int(method));
            CreateTable(table, test, method);
            for (const char *book : {"a", "b"})
                QFile::remove(folder + QStringLiteral("/%1_bad.csv").arg(QLatin1String(book)));
            EXPECT_EQ(Run(WriteSession(folder, table, test, method), QStringLiteral("C"), method), QString());
            EXPECT_EQ(Stored(table, test).join(u'\n').toStdString(), test.rows.join(u'\n').toStdString());
            for (const char *book : {"a", "b"})
                EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/%1_bad.csv").arg(QLatin1String(book)))) << book;
        }
    }
}

TEST_F(SessionColumnChoiceTest, EachWorkbookOfAFolderIsReadByItsOwnColumns)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    RunCases(kFolderCases, QStringLiteral("folder"));
}

TEST_F(SessionColumnChoiceTest, OneWorkbookIsReadByTheNamedOrNumberedColumns)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    RunCases(kOneWorkbookCases, QStringLiteral("one"));
}

}  // namespace
