// Date, time and number cells written by other programs reach their columns as the workbook holds
// them, from a one-workbook session run from the command line: whatever locale shows them, whatever
// date format the field map names, through every write method and the SQL file. Text columns keep
// the display text.
#include "CmdLineFixtures.h"

#include "frame/base/UFormatSettings.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "spreadsheet/UNativeExcelObject.h"

#include <QLocale>

using namespace cmdlinetest;

namespace {

// The sheet "Data" of date and time cells, as day counts with display formats, into argv[1] (.xlsx,
// openpyxl) and argv[2] (.xls, xlwt). Day counts rather than dates, so that every writer stores the
// same values, also for the days before March 1900 the 1900 count takes a day further.
const char *kDateWorkbooksScript = R"(
import sys, openpyxl, xlwt
from datetime import date
def day(y, m, d):
    return float((date(y, m, d) - date(1899, 12, 30)).days)
columns = [('dmy', 'dd/mm/yyyy'), ('mdy', 'mm/dd/yyyy'), ('dmmmyy', 'd-mmm-yy'), ('iso', 'yyyy-mm-dd'),
           ('dot', 'dd.mm.yyyy'), ('ampm', 'h:mm AM/PM'), ('elapsed', '[h]:mm')]
rows = [[1, day(2026, 4, 13), day(2026, 4, 13), day(1950, 1, 2), day(2026, 12, 31), day(2026, 12, 31) + 13.75 / 24,
         14.5 / 24, 1.5, 'a'],
        [2, day(2026, 12, 31), day(2026, 12, 31), day(2026, 12, 31), 1.0, day(2026, 4, 3) + (8 + 5 / 60) / 24,
         (9 + 5 / 60) / 24, 0.25, 'b'],
        [3, day(2026, 4, 3), day(2026, 4, 3), day(1999, 7, 4), 61.0, day(2024, 2, 29) + 86399 / 86400, 0.0, 26.75, 'c']]
header = ['id'] + [name for name, _ in columns] + ['note']
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(header)
for row in rows:
    ws.append(row)
    for c, (_, fmt) in enumerate(columns):
        ws.cell(row=ws.max_row, column=c + 2).number_format = fmt
wb.save(sys.argv[1])
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
for c, name in enumerate(header):
    sheet.write(0, c, name)
styles = [xlwt.easyxf(num_format_str=fmt) for _, fmt in columns]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        if 1 <= c <= len(columns):
            sheet.write(r + 1, c, value, styles[c - 1])
        else:
            sheet.write(r + 1, c, value)
book.save(sys.argv[2])
)";

// The same cells written by libxlsxwriter, from the values in the workbook argv[2] (.xlsx).
const char *kXlsxWriterSource = R"(
#include <xlsxwriter.h>
int main(int argc, char **argv)
{
    static const char *formats[7] = {"dd/mm/yyyy", "mm/dd/yyyy", "d-mmm-yy", "yyyy-mm-dd", "dd.mm.yyyy",
                                     "h:mm AM/PM", "[h]:mm"};
    static const char *header[9] = {"id", "dmy", "mdy", "dmmmyy", "iso", "dot", "ampm", "elapsed", "note"};
    static const double values[3][8] = {
        {1, 46125, 46125, 18265, 46387, 46387 + 13.75 / 24, 14.5 / 24, 1.5},
        {2, 46387, 46387, 46387, 1, 46115 + (8 + 5.0 / 60) / 24, (9 + 5.0 / 60) / 24, 0.25},
        {3, 46115, 46115, 36345, 61, 45351 + 86399.0 / 86400, 0, 26.75}};
    static const char *notes[3] = {"a", "b", "c"};
    lxw_workbook *wb = workbook_new(argv[1]);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
    lxw_format *styles[7];
    for (int c = 0; c < 7; ++c) {
        styles[c] = workbook_add_format(wb);
        format_set_num_format(styles[c], formats[c]);
    }
    for (int c = 0; c < 9; ++c)
        worksheet_write_string(ws, 0, (lxw_col_t)c, header[c], NULL);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 8; ++c)
            worksheet_write_number(ws, (lxw_row_t)(r + 1), (lxw_col_t)c, values[r][c], c ? styles[c - 1] : NULL);
        worksheet_write_string(ws, (lxw_row_t)(r + 1), 8, notes[r], NULL);
    }
    (void)argc;
    return workbook_close(wb) == LXW_NO_ERROR ? 0 : 1;
}
)";

// What every run must store, whichever way the rows went.
const QStringList kExpectedDates = {
    QStringLiteral("1|2026-04-13|2026-04-13|1950-01-02|2026-12-31 00:00:00|2026-12-31 13:45:00|14:30:00|36:00:00|a"),
    QStringLiteral("2|2026-12-31|2026-12-31|2026-12-31|1900-01-01 00:00:00|2026-04-03 08:05:00|09:05:00|06:00:00|b"),
    QStringLiteral("3|2026-04-03|2026-04-03|1999-07-04|1900-03-01 00:00:00|2024-02-29 23:59:59|00:00:00|642:00:00|c")};

const QStringList kDateColumns = {QStringLiteral("dmy"), QStringLiteral("mdy"), QStringLiteral("dmmmyy"),
                                  QStringLiteral("iso"), QStringLiteral("dot"), QStringLiteral("ampm"),
                                  QStringLiteral("elapsed")};
const QStringList kDateTypes = {QStringLiteral("date"),     QStringLiteral("date"),     QStringLiteral("date"),
                                QStringLiteral("datetime"), QStringLiteral("datetime"), QStringLiteral("time"),
                                QStringLiteral("time")};
// Formats a user might name, each deliberately not the layout the cells are shown in where one exists.
const QStringList kExplicitFormats = {QStringLiteral("%m/%d/%Y"), QStringLiteral("%d/%m/%Y"), QStringLiteral("%d-%b-%y"),
                                      QStringLiteral("%Y-%m-%d"), QStringLiteral("%d.%m.%Y"), QStringLiteral("%h:%i %p"),
                                      QStringLiteral("%H:%i")};

enum class TFormatChoice { AutoDetect, Proposal, Explicit };

const char *ChoiceName(TFormatChoice choice)
{
    return choice == TFormatChoice::AutoDetect ? "Auto Detect" : choice == TFormatChoice::Proposal ? "the proposal" : "explicit";
}

class SessionCellValuesTest : public CmdLineTest {
protected:
    // The workbooks of the date cells, by the programs that wrote them.
    QList<QPair<QString, QString>> DateWorkbooks()
    {
        const QString xlsx = Path(QStringLiteral("openpyxl.xlsx"));
        const QString xls = Path(QStringLiteral("xlwt.xls"));
        EXPECT_EQ(RunPython(kDateWorkbooksScript, {xlsx, xls}), QString());
        QList<QPair<QString, QString>> books = {{QStringLiteral("openpyxl"), xlsx}, {QStringLiteral("xlwt"), xls}};
        for (const char *type : {"xls", "xlsx"}) {
            const QString converted = Path(QStringLiteral("gnumeric.") + QLatin1String(type));
            const QString exporter = QLatin1String(type) == QLatin1String("xls") ? QStringLiteral("Gnumeric_Excel:excel_biff8")
                                                                                    : QStringLiteral("Gnumeric_Excel:xlsx2");
            if (QProcess::execute(QStringLiteral("ssconvert"), {QStringLiteral("--export-type=") + exporter, xlsx, converted}) == 0)
                books.append({QStringLiteral("ssconvert ") + QLatin1String(type), converted});
        }
        const QString writer = LibXlsxWriterProgram();
        const QString written = Path(QStringLiteral("libxlsxwriter.xlsx"));
        if (!writer.isEmpty() && QProcess::execute(writer, {written}) == 0)
            books.append({QStringLiteral("libxlsxwriter"), written});
        return books;
    }

    // The C program above, built with the system's compiler; empty where the library is missing.
    QString LibXlsxWriterProgram()
    {
        const QString source = Path(QStringLiteral("write.c"));
        WriteText(source, QString::fromUtf8(kXlsxWriterSource));
        const QString program = Path(QStringLiteral("write"));
        const int built = QProcess::execute(QStringLiteral("cc"), {source, QStringLiteral("-o"), program, QStringLiteral("-lxlsxwriter")});
        return built == 0 ? program : QString();
    }

    // What the field map proposes for each date column, from the sample as the locale shows it.
    static QStringList ProposedFormats(const QString &workbook, const QString &locale)
    {
        const TFormatSettings settings = TFormatSettings::FromLocale(QLocale(locale));
        SetDefaultFormatSettings(settings);
        TNativeExcelObject book;
        book.Open(workbook);
        book.SetCurrentSheet(0);
        TSampleRows sample;
        for (int row = 2; row <= 4; ++row) {
            QStringList values;
            for (int col = 1; col <= 9; ++col)
                values.append(book.GetCellText(row, col));
            sample.append(values);
        }
        TMysqlDateFormatParser parser(settings);
        QStringList formats;
        for (int i = 0; i < kDateColumns.size(); ++i)
            formats.append(parser.DetectColumnDBFormat(sample, i + 1));
        SetDefaultFormatSettings(TFormatSettings::FromLocale(QLocale()));
        return formats;
    }

    void CreateTable(const QString &table, TWriteMethod method)
    {
        QString ddl = QStringLiteral("create table %1 (id int primary key").arg(table);
        for (int i = 0; i < kDateColumns.size(); ++i)
            ddl += QStringLiteral(", %1 %2").arg(kDateColumns[i], kDateTypes[i]);
        // An auto-increment column turns the loader into values_array, a binary field makes one_by_one.
        ddl += method == TWriteMethod::OneByOne ? QStringLiteral(", note blob") : QStringLiteral(", note varchar(10)");
        if (method == TWriteMethod::ValuesArray)
            ddl += QStringLiteral(", seq int not null auto_increment, key (seq)");
        Exec(ddl + QLatin1Char(')'));
        // Update finds the rows it changes; upsert changes one and adds two.
        if (method == TWriteMethod::BatchUpdate)
            Exec(QStringLiteral("insert into %1 (id) values (1), (2), (3)").arg(table));
        if (method == TWriteMethod::BatchUpsert)
            Exec(QStringLiteral("insert into %1 (id) values (2)").arg(table));
    }

    QString WriteSession(const QString &workbook, const QString &table, TWriteMethod method, const QStringList &formats)
    {
        QString fields = QStringLiteral("id*int**");
        for (int i = 0; i < kDateColumns.size(); ++i)
            fields += QStringLiteral("|%1*%2*%3*").arg(kDateColumns[i], kDateTypes[i], formats[i]);
        fields += method == TWriteMethod::OneByOne ? QStringLiteral("|note*blob**") : QStringLiteral("|note*varchar(10)**");
        const int loadType = method == TWriteMethod::BatchUpdate ? 2 : method == TWriteMethod::BatchUpsert ? 3 : 0;
        const QString session = Path(QStringLiteral("cells.xlf"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                        QStringLiteral("Columns=1|2|3|4|5|6|7|8|9"),
                                        QStringLiteral("SelectedColumnNames=id|") + kDateColumns.join(QLatin1Char('|')) +
                                            QStringLiteral("|note"),
                                        QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                                        QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=") + table,
                                        QStringLiteral("LoadType=%1").arg(loadType), QStringLiteral("UpdateKey=id"),
                                        QStringLiteral("DestFields=") + fields,
                                        QStringLiteral("SaveToSqlFile=") +
                                            (method == TWriteMethod::SqlFile ? Path(QStringLiteral("rows.sql")) : QString()),
                                        QStringLiteral("ErrorsToAllow=0")}));
        return session;
    }

    // The rows of a query, one line each, as gtest shows them readably.
    std::string Lines(const QString &sql) { return Rows(sql).join(u'\n').toStdString(); }

    QString SelectDates(const QString &table)
    {
        return QStringLiteral("select id, %1, cast(note as char) from %2 order by id").arg(kDateColumns.join(QLatin1Char(',')), table);
    }
};

TEST_F(SessionCellValuesTest, DateAndTimeCellsAreStoredAsTheirValuesUnderEveryLocaleFormatAndWriteMethod)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    const QList<QPair<QString, QString>> books = DateWorkbooks();
    const QStringList locales = {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("en_GB"), QStringLiteral("de_DE")};
    const TWriteMethod methods[] = {TWriteMethod::Loader,      TWriteMethod::ValuesArray, TWriteMethod::OneByOne,
                                    TWriteMethod::BatchUpdate, TWriteMethod::BatchUpsert, TWriteMethod::SqlFile};
    const TFormatChoice choices[] = {TFormatChoice::AutoDetect, TFormatChoice::Proposal, TFormatChoice::Explicit};
    struct Case {
        int Book, Locale;
        TWriteMethod Method;
        TFormatChoice Choice;
    };
    // Every workbook under every locale, the write methods and format choices taken in turn; and every
    // write method with every format choice on the first workbook under a month-first locale.
    QList<Case> cases;
    int turn = 0;
    for (int b = 0; b < books.size(); ++b)
        for (int l = 0; l < locales.size(); ++l, ++turn)
            cases.append({b, l, methods[turn % 6], choices[turn % 3]});
    for (const TWriteMethod method : methods)
        for (const TFormatChoice choice : choices)
            cases.append({0, 1, method, choice});
    int number = 0;
    for (const Case &c : cases) {
        const QString &locale = locales[c.Locale];
        SCOPED_TRACE(QStringLiteral("%1 under %2 through %3 with %4")
                         .arg(books[c.Book].first, locale, QLatin1String(MethodName(c.Method)), QLatin1String(ChoiceName(c.Choice)))
                         .toStdString());
        QStringList formats;
        if (c.Choice == TFormatChoice::AutoDetect)
            for (int i = 0; i < kDateColumns.size(); ++i) formats.append(QStringLiteral("auto detect"));
        else if (c.Choice == TFormatChoice::Proposal)
            formats = ProposedFormats(books[c.Book].second, locale);
        else
            formats = kExplicitFormats;
        const QString table = QStringLiteral("d%1").arg(++number);
        CreateTable(table, c.Method);
        const QString session = WriteSession(books[c.Book].second, table, c.Method, formats);
        EXPECT_EQ(Run(session, locale, c.Method).toStdString(), "");
        EXPECT_EQ(Lines(SelectDates(table)), kExpectedDates.join(u'\n').toStdString());
    }
    EXPECT_GE(books.size(), 2);
}

// Number cells: a number column takes the value, a text column the display text as the locale shows it.
TEST_F(SessionCellValuesTest, NumberCellsGiveTheirValueToNumberColumnsAndTheirTextToTextColumns)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const char *script = R"(
import sys, openpyxl
formats = ['0', '0.00', '#,##0.00', '0%', '0.00E+00', '# ?/?']
values = [1234567.891, 1234.5678, 1234.5678, 0.125, 0.000123456, 2.25]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'value', 'exact', 'rounded', 'shown', 'cents'])
for i, (fmt, value) in enumerate(zip(formats, values)):
    ws.append([i + 1, value, value, value, value, value])
    for c in (2, 3, 4, 5, 6):
        ws.cell(row=i + 2, column=c).number_format = fmt
wb.save(sys.argv[1])
)";
    const QString workbook = Path(QStringLiteral("numbers.xlsx"));
    ASSERT_EQ(RunPython(script, {workbook}), QString());
    struct Case {
        const char *locale;
        QStringList shown;
    };
    const Case cases[] = {
        {"en_US", {"1234568", "1234.57", "1,234.57", "13%", "1.23E-04", "2 1/4"}},
        {"de_DE", {"1234568", "1234,57", "1.234,57", "13%", "1,23E-04", "2 1/4"}},
    };
    const QStringList values = {"1234567.891", "1234.5678", "1234.5678", "0.125", "0.000123456", "2.25"};
    const QStringList rounded = {"1234567.891000", "1234.567800", "1234.567800", "0.125000", "0.000123", "2.250000"};
    // Rounded to the column's two places by the program as the server would round the value's text.
    const QStringList cents = {"1234567.89", "1234.57", "1234.57", "0.13", "0.00", "2.25"};
    int number = 0;
    for (const TWriteMethod method : {TWriteMethod::Loader, TWriteMethod::OneByOne, TWriteMethod::SqlFile}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 through %2").arg(QLatin1String(c.locale), QLatin1String(MethodName(method))).toStdString());
            const QString table = QStringLiteral("n%1").arg(++number);
            Exec(QStringLiteral("create table %1 (id int primary key, value double, exact decimal(18,6), rounded decimal(18,6), "
                                "shown varchar(20), cents decimal(18,2)%2)")
                     .arg(table, method == TWriteMethod::OneByOne ? QStringLiteral(", b blob") : QString()));
            const QString session =
                CellSession(workbook, table, method, QStringLiteral("1|2|3|4|5|6"),
                            QStringLiteral("id*int**|value*double**|exact*decimal(18,6)**|rounded*decimal(18,6)**|"
                                           "shown*varchar(20)**|cents*decimal(18,2)**"));
            EXPECT_EQ(Run(session, QLatin1String(c.locale), method).toStdString(), "");
            QStringList expected;
            for (int i = 0; i < values.size(); ++i)
                expected.append(QStringLiteral("%1|%2|%3|%3|%4|%5").arg(i + 1).arg(values[i], rounded[i], c.shown[i], cents[i]));
            EXPECT_EQ(Lines(QStringLiteral("select id, value, exact, rounded, shown, cents from %1 order by id").arg(table)),
                      expected.join(u'\n').toStdString());
        }
    }
}

// A day count that names no calendar day is refused with its row, which the bad-rows file keeps.
TEST_F(SessionCellValuesTest, ADateCellOfNoCalendarDayGoesToTheBadRowsFileWithAMessage)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const char *script = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Data'
ws.append(['id', 'day'])
for i, value in enumerate([59.0, 60.0, 0.5, 61.0]):
    ws.append([i + 1, value])
    ws.cell(row=i + 2, column=2).number_format = 'dd/mm/yyyy'
wb.save(sys.argv[1])
)";
    const QString workbook = Path(QStringLiteral("days.xlsx"));
    ASSERT_EQ(RunPython(script, {workbook}), QString());
    Exec(QStringLiteral("create table k (id int primary key, day date)"));
    const QString session = CellSession(workbook, QStringLiteral("k"), TWriteMethod::Loader, QStringLiteral("1|2"),
                                        QStringLiteral("id*int**|day*date*auto detect*"), 10);
    const QString log = Path(QStringLiteral("run.log"));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
    EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select id, day from k order by id")),
              (QStringList{QStringLiteral("1|1900-02-28"), QStringLiteral("4|1900-03-01")}));
    const QString text = ReadText(log);
    EXPECT_TRUE(text.contains(QStringLiteral("The date cell 60 is 29 February 1900, a day that spreadsheets count but no calendar has")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The date cell 0.5 holds a time without a date, which a DATE column can not take")))
        << text.toStdString();
    const QString bad = ReadText(Path(QStringLiteral("days_bad.csv")));
    EXPECT_TRUE(bad.contains(QStringLiteral("\"2\"")) && bad.contains(QStringLiteral("\"3\""))) << bad.toStdString();
}


// A date field whose format is not the column's own takes a cell's value behind a mark character;
// a text of the sheet that begins with that character is refused with its row rather than taken
// as a value past the format, through every write method that binds its values.
TEST_F(SessionCellValuesTest, ATextDateBeginningWithTheValueMarkIsRefusedNotTakenAsAValue)
{
    if (!testenv::pythonHasModule(QStringLiteral("xlwt"))) GTEST_SKIP() << "python3-xlwt is missing";
    const char *script = R"(
import sys, xlwt
book = xlwt.Workbook()
sheet = book.add_sheet('Data')
for c, name in enumerate(['id', 'day']):
    sheet.write(0, c, name)
sheet.write(1, 0, 1); sheet.write(1, 1, '31/12/2024')
sheet.write(2, 0, 2); sheet.write(2, 1, '\x012024-01-05')
sheet.write(3, 0, 3); sheet.write(3, 1, 46125.0, xlwt.easyxf(num_format_str='dd/mm/yyyy'))
book.save(sys.argv[1])
)";
    const QString workbook = Path(QStringLiteral("marked.xls"));
    ASSERT_EQ(RunPython(script, {workbook}), QString());
    int number = 0;
    for (const TWriteMethod method : {TWriteMethod::Loader, TWriteMethod::ValuesArray, TWriteMethod::OneByOne,
                                      TWriteMethod::BatchUpdate, TWriteMethod::BatchUpsert}) {
        SCOPED_TRACE(MethodName(method));
        const QString table = QStringLiteral("m%1").arg(++number);
        QString ddl = QStringLiteral("create table %1 (id int primary key, day date").arg(table);
        ddl += method == TWriteMethod::OneByOne ? QStringLiteral(", b blob") : QString();
        ddl += method == TWriteMethod::ValuesArray ? QStringLiteral(", seq int not null auto_increment, key (seq)") : QString();
        Exec(ddl + QLatin1Char(')'));
        if (method == TWriteMethod::BatchUpdate)
            Exec(QStringLiteral("insert into %1 (id) values (1), (2), (3)").arg(table));
        const QString session = CellSession(workbook, table, method, QStringLiteral("1|2"),
                                            QStringLiteral("id*int**|day*date*%d/%m/%Y*"), 10);
        const QString log = Path(QStringLiteral("marked.log"));
        QFile::remove(log);
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
        const QString kept = method == TWriteMethod::BatchUpdate ? QStringLiteral("2|NULL") : QString();
        QStringList expected = {QStringLiteral("1|2024-12-31"), QStringLiteral("3|2026-04-13")};
        if (!kept.isEmpty())
            expected.insert(1, kept);
        EXPECT_EQ(Rows(QStringLiteral("select id, ifnull(day, 'NULL') from %1 order by id").arg(table)), expected);
        EXPECT_TRUE(ReadText(log).contains(QStringLiteral("'<U+0001>2024-01-05' is not a date: it begins with the control character U+0001")))
            << ReadText(log).toStdString();
    }
}

}  // namespace
