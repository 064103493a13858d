// A folder session reads each workbook by its own sample: text amounts take the decimal separator
// of their own workbook's sample, and an "Auto Detect" date field the layout of its own workbook's,
// through every write method and the SQL file. Each workbook stores what a session of it alone
// stores, and what its sample says is said with its path.
#include "CmdLineFixtures.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

using namespace cmdlinetest;

namespace {

// A workbook's text cells and what each becomes in the field; nullptr where it is refused.
struct TBookValues {
    QStringList texts;
    QList<const char *> stored;
};

struct TFolderSampleCase {
    const char *what;
    const char *locale;
    const char *field;  // the field's entry in DestFields after "v*"
    TBookValues a;
    TBookValues b;
    // The start of the one warning about b's sample after b's path and ": "; nullptr: none at all.
    const char *bWarning;
};

const TFolderSampleCase kCases[] = {
    {"a reads commas as decimals, b groups thousands", "en_US", "decimal(14,4)**",
     {{"2,5", "1,5"}, {"2.5000", "1.5000"}},
     {{"2,000", "3,500"}, {"2000.0000", "3500.0000"}},
     nullptr},
    {"a groups thousands, b reads commas as decimals", "en_US", "decimal(14,4)**",
     {{"1,250.00", "2,000"}, {"1250.0000", "2000.0000"}},
     {{"2,5", "1,5"}, {"2.5000", "1.5000"}},
     nullptr},
    {"b's own sample disagrees and takes the point", "en_US", "decimal(14,4)**",
     {{"2,5", "1,5"}, {"2.5000", "1.5000"}},
     {{"1,234.5", "7.5", "2,25"}, {"1234.5000", "7.5000", nullptr}},
     "The sample values of field v do not agree on the decimal separator"},
    {"a is day first, b month first", "C", "date*auto detect*",
     {{"13/01/2024"}, {"2024-01-13"}},
     {{"02/03/2024", "01/13/2024"}, {"2024-02-03", "2024-01-13"}},
     nullptr},
    {"a is month first, b day first", "C", "date*auto detect*",
     {{"02/03/2024", "01/13/2024"}, {"2024-02-03", "2024-01-13"}},
     {{"13/01/2024", "02/03/2024"}, {"2024-01-13", "2024-03-02"}},
     nullptr},
};

class FolderSamplesTest : public CmdLineTest {
protected:
    // The ids of workbook a start at 1, those of b at 11.
    static int IdOf(int book, qsizetype row) { return 10 * book + int(row) + 1; }

    // The workbook's sheet "Data": a header "id", "v" and the texts, each behind its id.
    void WriteBook(const QString &path, int book, const QStringList &texts)
    {
        QJsonArray rows;
        for (qsizetype r = 0; r < texts.size(); ++r)
            rows << QJsonArray{IdOf(book, r), texts[r]};
        ASSERT_EQ(RunPython(kTextWorkbookScript, {path, QString::fromUtf8(QJsonDocument(rows).toJson()),
                                                  QStringLiteral(R"(["id", "v"])")}),
                  QString());
    }

    // The one-workbook session of the fixtures, made a session of every .xlsx of the folder.
    QString FolderSession(const QString &folder, const QString &table, TWriteMethod method, const QString &field)
    {
        const QString session = CellSession(folder, table, method, QStringLiteral("1|2"),
                                            QStringLiteral("id*int**|v*") + field);
        QString text = ReadText(session);
        text.replace(QStringLiteral("ConvertType=ExcelToTable\r\n"), QStringLiteral("ConvertType=ExcelSetToTable\r\n"));
        text.replace(QStringLiteral("SourceType=Excel\r\n"), QStringLiteral("SourceType=ExcelSet\r\n"));
        text.replace(QStringLiteral("SourceFile=") + folder + QStringLiteral("\r\n"),
                     QStringLiteral("DataFolder=") + folder + QStringLiteral("\r\nFilter=*.xlsx\r\n"));
        WriteText(session, text);
        return session;
    }

    // Batch update finds every row, batch upsert the first of each workbook; a row found keeps
    // its NULL where its value is refused.
    static bool Found(TWriteMethod method, qsizetype row)
    {
        return method == TWriteMethod::BatchUpdate || (method == TWriteMethod::BatchUpsert && row == 0);
    }

    void CreateTable(const QString &table, const QString &type, const TFolderSampleCase &c, TWriteMethod method)
    {
        QString ddl = QStringLiteral("create table %1 (id int primary key, v %2").arg(table, type);
        if (method == TWriteMethod::OneByOne)
            ddl += QStringLiteral(", b blob");
        if (method == TWriteMethod::ValuesArray)
            ddl += QStringLiteral(", seq int not null auto_increment, key (seq)");
        Exec(ddl + QLatin1Char(')'));
        for (const auto &[book, values] : {std::pair{0, &c.a}, std::pair{1, &c.b}})
            for (qsizetype r = 0; r < values->texts.size(); ++r)
                if (Found(method, r))
                    Exec(QStringLiteral("insert into %1 (id) values (%2)").arg(table).arg(IdOf(book, r)));
    }

    static QStringList ExpectedRows(const TFolderSampleCase &c, TWriteMethod method)
    {
        QStringList rows;
        for (const auto &[book, values] : {std::pair{0, &c.a}, std::pair{1, &c.b}})
            for (qsizetype r = 0; r < values->stored.size(); ++r) {
                const char *stored = values->stored[r];
                if (stored || Found(method, r))
                    rows << QStringLiteral("%1|%2").arg(IdOf(book, r)).arg(stored ? QLatin1String(stored) : QLatin1String("NULL"));
            }
        return rows;
    }
};

TEST_F(FolderSamplesTest, EachWorkbookIsReadByItsOwnSample)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    int number = 0;
    for (const TFolderSampleCase &c : kCases) {
        for (const TWriteMethod method : kEveryMethod) {
            SCOPED_TRACE(QStringLiteral("%1 through %2").arg(QLatin1String(c.what), QLatin1String(MethodName(method))).toStdString());
            const QString table = QStringLiteral("s%1").arg(++number);
            const QString folder = Path(table);
            QDir().mkpath(folder);
            const QString a = folder + QStringLiteral("/a.xlsx");
            const QString b = folder + QStringLiteral("/b.xlsx");
            WriteBook(a, 0, c.a.texts);
            WriteBook(b, 1, c.b.texts);
            const QString field = QLatin1String(c.field);
            CreateTable(table, field.section(u'*', 0, 0), c, method);

            const TSessionRun run = RunSession(FolderSession(folder, table, method, field), QLatin1String(c.locale), method);
            const std::string output = (run.Session.Err + run.Log).toStdString();
            EXPECT_EQ(run.Session.ExitCode, c.bWarning ? 2 : 0) << output;
            if (method == TWriteMethod::SqlFile)
                EXPECT_EQ(run.Load.ExitCode, 0) << run.Load.Err.toStdString();
            EXPECT_EQ(Rows(QStringLiteral("select id, ifnull(v, 'NULL') from %1 order by id").arg(table)).join(u'\n').toStdString(),
                      ExpectedRows(c, method).join(u'\n').toStdString());

            const QString bad = ReadText(folder + QStringLiteral("/b_bad.csv"));
            for (qsizetype r = 0; r < c.b.texts.size(); ++r)
                if (!c.b.stored[r])
                    EXPECT_TRUE(bad.contains(c.b.texts[r])) << bad.toStdString();
            if (!c.bWarning) {
                EXPECT_FALSE(run.Session.Err.contains(QLatin1String("decimal separator"))) << output;
                EXPECT_FALSE(run.Session.Err.contains(QLatin1String("Auto Detect"))) << output;
                continue;
            }
            // Said once, on standard error and in the log, beginning with b's full path.
            const QString warning = QFileInfo(b).absoluteFilePath() + QStringLiteral(": ") + QLatin1String(c.bWarning);
            for (const QString &said : {run.Session.Err, run.Log}) {
                EXPECT_EQ(said.count(warning), 1) << said.toStdString();
                EXPECT_EQ(said.count(QLatin1String(c.bWarning)), 1) << said.toStdString();
            }
        }
    }
}

}  // namespace
