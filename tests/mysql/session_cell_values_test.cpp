// Date, time and number cells written by other programs reach their columns as the workbook holds
// them, from a one-workbook session run from the command line: whatever locale shows them, whatever
// date format the field map names, through every write method and the SQL file. Text columns keep
// the display text.
#include "CmdLineFixtures.h"

#include "frame/base/UFormatSettings.h"
#include "mysql/UMysqlDateFormatParser.h"
#include "spreadsheet/UNativeExcelObject.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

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

// The names are the headers of sheet columns 2 to 8, in sheet order. This list, kDateTypes and the
// format lists are matched by index, so a column added or moved in one has to change in all of
// them, in both writer programs and in kExpectedDates.
const QStringList kDateColumns = {QStringLiteral("dmy"), QStringLiteral("mdy"), QStringLiteral("dmmmyy"),
                                  QStringLiteral("iso"), QStringLiteral("dot"), QStringLiteral("ampm"),
                                  QStringLiteral("elapsed")};
// The types decide what is left of a value. The iso cells hold whole days, and their datetime
// column shows them with 00:00:00. The elapsed cells go into a time column, which takes more than
// a day: 26.75 days are 642 hours.
const QStringList kDateTypes = {QStringLiteral("date"),     QStringLiteral("date"),     QStringLiteral("date"),
                                QStringLiteral("datetime"), QStringLiteral("datetime"), QStringLiteral("time"),
                                QStringLiteral("time")};
// Formats a user might name, each deliberately not the layout the cells are shown in where one exists.
const QStringList kExplicitFormats = {QStringLiteral("%m/%d/%Y"), QStringLiteral("%d/%m/%Y"), QStringLiteral("%d-%b-%y"),
                                      QStringLiteral("%Y-%m-%d"), QStringLiteral("%d.%m.%Y"), QStringLiteral("%h:%i %p"),
                                      QStringLiteral("%H:%i")};

// Where the format in a field's map entry comes from: the words auto detect, the parser's proposal
// for the sample rows, or kExplicitFormats.
enum class TFormatChoice { AutoDetect, Proposal, Explicit };

// Used in the trace text only, so that a failing case names its format choice.
const char *ChoiceName(TFormatChoice choice)
{
    return choice == TFormatChoice::AutoDetect ? "Auto Detect" : choice == TFormatChoice::Proposal ? "the proposal" : "explicit";
}

// Holds the steps the tests are made of. A case creates a table whose shape leads the program to
// one write method, writes a session file that names workbook, table and field map, runs the
// program on it, and compares the stored rows as text. The helpers for the date workbook have the
// seven date columns built in; CreateMethodTable takes its columns from the caller.
class SessionCellValuesTest : public CmdLineTest {
protected:
    // The workbooks of the date cells, by the programs that wrote them; `missing` names each writer
    // that is not installed.
    QList<QPair<QString, QString>> DateWorkbooks(QStringList &missing)
    {
        // One script run writes both files. The .xlsx is also the input of ssconvert further down,
        // so it has to exist before that step.
        const QString xlsx = Path(QStringLiteral("openpyxl.xlsx"));
        const QString xls = Path(QStringLiteral("xlwt.xls"));
        // The script is expected to hand back an empty text; anything else shows up in the
        // failure.
        EXPECT_EQ(RunPython(kDateWorkbooksScript, {xlsx, xls}), QString());
        QList<QPair<QString, QString>> books = {{QStringLiteral("openpyxl"), xlsx}, {QStringLiteral("xlwt"), xls}};
        // A missing writer is noted rather than failed, and the caller skips the test when the
        // list is not empty.
        if (QStandardPaths::findExecutable(QStringLiteral("ssconvert")).isEmpty())
            missing << QStringLiteral("ssconvert (gnumeric)");
        else
            for (const char *type : {"xls", "xlsx"}) {
                const QString converted = Path(QStringLiteral("gnumeric.") + QLatin1String(type));
                // The exporter is named outright, so the .xls is written in the BIFF8 form and
                // does not depend on what ssconvert picks for the file extension.
                const QString exporter = QLatin1String(type) == QLatin1String("xls") ? QStringLiteral("Gnumeric_Excel:excel_biff8")
                                                                                        : QStringLiteral("Gnumeric_Excel:xlsx2");
                // Converts the openpyxl workbook, so these files hold the same day counts and
                // display formats as written by another program. The trace text names the target
                // type because both conversions share this line.
                EXPECT_EQ(QProcess::execute(QStringLiteral("ssconvert"), {QStringLiteral("--export-type=") + exporter, xlsx, converted}), 0)
                    << "ssconvert to " << type;
                books.append({QStringLiteral("ssconvert ") + QLatin1String(type), converted});
            }
        // Building the C program takes both the header and a compiler. Without either, the books
        // collected so far are returned, and the note in missing tells the caller that the list is
        // short.
        if (!QFile::exists(QStringLiteral("/usr/include/xlsxwriter.h")) || QStandardPaths::findExecutable(QStringLiteral("cc")).isEmpty()) {
            missing << QStringLiteral("libxlsxwriter-dev or the C compiler");
            return books;
        }
        const QString writer = LibXlsxWriterProgram();
        const QString written = Path(QStringLiteral("libxlsxwriter.xlsx"));
        EXPECT_FALSE(writer.isEmpty()) << "the libxlsxwriter program did not build";
        // An empty program name is not started; -1 stands in as the exit code, so that a failed
        // build fails this check too.
        EXPECT_EQ(writer.isEmpty() ? -1 : QProcess::execute(writer, {written}), 0) << "the libxlsxwriter program failed";
        books.append({QStringLiteral("libxlsxwriter"), written});
        return books;
    }

    // The C program above, built with the system's compiler; empty where it does not build.
    QString LibXlsxWriterProgram()
    {
        const QString source = Path(QStringLiteral("write.c"));
        WriteText(source, QString::fromUtf8(kXlsxWriterSource));
        const QString program = Path(QStringLiteral("write"));
        // QProcess::execute gives the compiler's exit code, or a negative number when the compiler
        // crashes or can not be started. Only 0 counts as built, and every other outcome returns
        // an empty path.
        const int built = QProcess::execute(QStringLiteral("cc"), {source, QStringLiteral("-o"), program, QStringLiteral("-lxlsxwriter")});
        return built == 0 ? program : QString();
    }

    // A table of `columns` (the id first) for `method`, as the write method needs it: an
    // auto-increment column turns the loader into values_array, a binary field (added by
    // CellSession) makes one_by_one; update finds every row it changes, upsert changes one row.
    void CreateMethodTable(const QString &table, TWriteMethod method, const QString &columns, int rowCount)
    {
        // The statement is left open so that the method's extra column can follow the caller's
        // columns; the closing bracket comes with Exec.
        QString ddl = QStringLiteral("create table %1 (%2").arg(table, columns);
        if (method == TWriteMethod::OneByOne)
            ddl += QStringLiteral(", b blob");
        // MySQL takes an auto-increment column only if it is a key. The callers' id is already the
        // primary key, so seq gets a plain key of its own.
        if (method == TWriteMethod::ValuesArray)
            ddl += QStringLiteral(", seq int not null auto_increment, key (seq)");
        Exec(ddl + QLatin1Char(')'));
        // Ids 1 to rowCount get rows that hold nothing but the id. The caller's other columns
        // therefore have to allow null, and rowCount has to cover every id in the workbook, or the
        // update would find no row for some of them.
        if (method == TWriteMethod::BatchUpdate)
            for (int id = 1; id <= rowCount; ++id) Exec(QStringLiteral("insert into %1 (id) values (%2)").arg(table).arg(id));
        // Only id 2 exists beforehand, so a single run takes both ways through the upsert: id 2 is
        // updated and the others are inserted.
        if (method == TWriteMethod::BatchUpsert)
            Exec(QStringLiteral("insert into %1 (id) values (2)").arg(table));
    }

    // What the field map proposes for each date column, from the sample as the locale shows it.
    static QStringList ProposedFormats(const QString &workbook, const QString &locale)
    {
        // The default format settings are shared by the whole test process. They are set before
        // the workbook is read, so that the sample holds the texts this locale shows, and the
        // parser further down gets the same settings.
        const TFormatSettings settings = TFormatSettings::FromLocale(QLocale(locale));
        SetDefaultFormatSettings(settings);
        TNativeExcelObject book;
        book.Open(workbook);
        book.SetCurrentSheet(0);
        TSampleRows sample;
        // Row 1 is the header, so rows 2 to 4 are the three data rows. All nine columns are read,
        // id and note included, which keeps the sample's column positions the same as the sheet's.
        for (int row = 2; row <= 4; ++row) {
            QStringList values;
            for (int col = 1; col <= 9; ++col)
                values.append(book.GetCellText(row, col));
            sample.append(values);
        }
        TMysqlDateFormatParser parser(settings);
        QStringList formats;
        // Index 0 of a sample row is the id, so date column i is found at i + 1: dmy, the first
        // name, is at 1.
        for (int i = 0; i < kDateColumns.size(); ++i)
            formats.append(parser.DetectColumnDBFormat(sample, i + 1));
        // Puts back the settings of the process's own locale, so that a later case does not start
        // with this one's.
        SetDefaultFormatSettings(TFormatSettings::FromLocale(QLocale()));
        return formats;
    }

    // Differs from CreateMethodTable in that the note column itself becomes the binary field. It
    // is a column of the workbook, so the one-by-one runs still store and compare it.
    void CreateTable(const QString &table, TWriteMethod method)
    {
        QString ddl = QStringLiteral("create table %1 (id int primary key").arg(table);
        for (int i = 0; i < kDateColumns.size(); ++i)
            ddl += QStringLiteral(", %1 %2").arg(kDateColumns[i], kDateTypes[i]);
        // An auto-increment column turns the loader into values_array, a binary field makes one_by_one.
        ddl += method == TWriteMethod::OneByOne ? QStringLiteral(", note blob") : QStringLiteral(", note varchar(10)");
        // The session's field list does not mention seq, so the server fills it; the key is needed
        // because id already takes the primary key.
        if (method == TWriteMethod::ValuesArray)
            ddl += QStringLiteral(", seq int not null auto_increment, key (seq)");
        Exec(ddl + QLatin1Char(')'));
        // Update finds the rows it changes; upsert changes one and adds two.
        if (method == TWriteMethod::BatchUpdate)
            Exec(QStringLiteral("insert into %1 (id) values (1), (2), (3)").arg(table));
        if (method == TWriteMethod::BatchUpsert)
            Exec(QStringLiteral("insert into %1 (id) values (2)").arg(table));
    }

    // Writes the session as text instead of building it from option objects. The write method
    // shows in just three places: the type of note, LoadType and SaveToSqlFile. What else
    // separates the methods is the shape of the table, so the table and the session have to be
    // made for the same method.
    QString WriteSession(const QString &workbook, const QString &table, TWriteMethod method, const QStringList &formats)
    {
        // Fields are separated by a bar, and name, type and format by asterisks. The first date
        // column with its explicit format reads dmy*date*%m/%d/%Y*, while id and note leave the
        // format empty.
        QString fields = QStringLiteral("id*int**");
        for (int i = 0; i < kDateColumns.size(); ++i)
            fields += QStringLiteral("|%1*%2*%3*").arg(kDateColumns[i], kDateTypes[i], formats[i]);
        fields += method == TWriteMethod::OneByOne ? QStringLiteral("|note*blob**") : QStringLiteral("|note*varchar(10)**");
        // Update is 2 and upsert is 3. The other methods share 0, since the table or the SQL file
        // setting tells them apart.
        const int loadType = method == TWriteMethod::BatchUpdate ? 2 : method == TWriteMethod::BatchUpsert ? 3 : 0;
        // The path is the same for each call, so a session has to be run before the next one is
        // written over it.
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

    // In the one-by-one tables note is a blob; the cast gives it back as text, so one list of
    // expected rows fits every method. Ordering by id makes the result independent of the order in
    // which rows were stored.
    QString SelectDates(const QString &table)
    {
        return QStringLiteral("select id, %1, cast(note as char) from %2 order by id").arg(kDateColumns.join(QLatin1Char(',')), table);
    }
};

// Each case stores the same three rows in a new table and compares them with the same expected
// lines, so neither writer, locale, write method nor format choice may leave a trace in the
// result.
TEST_F(SessionCellValuesTest, DateAndTimeCellsAreStoredAsTheirValuesUnderEveryLocaleFormatAndWriteMethod)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    QStringList missing;
    const QList<QPair<QString, QString>> books = DateWorkbooks(missing);
    // One missing writer skips the whole test, which is why the check for five workbooks at the
    // end can be exact.
    if (!missing.isEmpty())
        GTEST_SKIP() << "missing workbook writers: " << missing.join(QStringLiteral(", ")).toStdString();
    // The order matters: the second group of cases below picks en_US by its index 1.
    const QStringList locales = {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("en_GB"), QStringLiteral("de_DE")};
    const TFormatChoice choices[] = {TFormatChoice::AutoDetect, TFormatChoice::Proposal, TFormatChoice::Explicit};
    struct Case {
        int Book, Locale;
        TWriteMethod Method;
        TFormatChoice Choice;
    };
    // Every workbook under every locale, the write methods and format choices taken in turn; and every
    // write method with every format choice on the first workbook under a month-first locale.
    QList<Case> cases;
    // Turn counts on across workbooks and locales, 20 cases for five books and four locales. Since
    // 3 divides 6, a method meets the same format choice each time it comes round: turns 1, 7 and
    // 13 all give method 1 with choice 1. This loop alone therefore leaves most pairs of method
    // and choice untried.
    int turn = 0;
    for (int b = 0; b < books.size(); ++b)
        for (int l = 0; l < locales.size(); ++l, ++turn)
            cases.append({b, l, kEveryMethod[turn % 6], choices[turn % 3]});
    // Fills that gap by pairing every method with every choice, on the openpyxl workbook under
    // en_US, where 04/03 would be read as April 3 and a day-first cell shows 03/04 for the same
    // day.
    for (const TWriteMethod method : kEveryMethod)
        for (const TFormatChoice choice : choices)
            cases.append({0, 1, method, choice});
    int number = 0;
    for (const Case &c : cases) {
        const QString &locale = locales[c.Locale];
        SCOPED_TRACE(QStringLiteral("%1 under %2 through %3 with %4")
                         .arg(books[c.Book].first, locale, QLatin1String(MethodName(c.Method)), QLatin1String(ChoiceName(c.Choice)))
                         .toStdString());
        QStringList formats;
        // Each date column needs an entry of its own, because WriteSession reads formats[i] for
        // all seven.
        if (c.Choice == TFormatChoice::AutoDetect)
            for (int i = 0; i < kDateColumns.size(); ++i) formats.append(QStringLiteral("auto detect"));
        else if (c.Choice == TFormatChoice::Proposal)
            formats = ProposedFormats(books[c.Book].second, locale);
        else
            formats = kExplicitFormats;
        // A new table for each case keeps rows of an earlier run from hiding that the present one
        // stored nothing.
        const QString table = QStringLiteral("d%1").arg(++number);
        CreateTable(table, c.Method);
        const QString session = WriteSession(books[c.Book].second, table, c.Method, formats);
        // An empty text from Run is the good outcome. Comparing as std::string lets gtest print
        // the message readably when there is one.
        EXPECT_EQ(Run(session, locale, c.Method).toStdString(), "");
        EXPECT_EQ(Lines(SelectDates(table)), kExpectedDates.join(u'\n').toStdString());
    }
    // The five are openpyxl, xlwt, two conversions by ssconvert and libxlsxwriter. The check
    // catches a writer that dropped out without being noted as missing.
    EXPECT_EQ(books.size(), 5);
}

// Number cells: a number column takes the value, a text column the display text as the locale shows it.
TEST_F(SessionCellValuesTest, NumberCellsGiveTheirValueToNumberColumnsAndTheirTextToTextColumns)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    // Each row has one value and one display format, and repeats both in five columns. The columns
    // of the table differ only in type, so whatever differs in a stored row comes from the
    // column's type and not from the cell.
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
    // Only the display text depends on the locale. The numeric results below are shared by both
    // cases, which is what shows that number columns do not go through that text.
    struct Case {
        const char *locale;
        QStringList shown;
    };
    // The same value gives 1,234.57 in en_US and 1.234,57 in de_DE. If a number column read the
    // German text, the separators would change the value or have the row refused. The text 13% for
    // 0.125 also shows that the display is rounded and would lose digits.
    const Case cases[] = {
        {"en_US", {"1234568", "1234.57", "1,234.57", "13%", "1.23E-04", "2 1/4"}},
        {"de_DE", {"1234568", "1234,57", "1.234,57", "13%", "1,23E-04", "2 1/4"}},
    };
    const QStringList values = {"1234567.891", "1234.5678", "1234.5678", "0.125", "0.000123456", "2.25"};
    // Six decimal places, as decimal(18,6) returns them: short values are padded with zeros, and
    // 0.000123456 is cut back to 0.000123.
    const QStringList rounded = {"1234567.891000", "1234.567800", "1234.567800", "0.125000", "0.000123", "2.250000"};
    // Rounded to the column's two places by the program as the server would round the value's text.
    const QStringList cents = {"1234567.89", "1234.57", "1234.57", "0.13", "0.00", "2.25"};
    int number = 0;
    for (const TWriteMethod method : kEveryMethod) {
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 through %2").arg(QLatin1String(c.locale), QLatin1String(MethodName(method))).toStdString());
            const QString table = QStringLiteral("n%1").arg(++number);
            CreateMethodTable(table, method,
                              QStringLiteral("id int primary key, value double, exact decimal(18,6), rounded decimal(18,6), "
                                             "shown varchar(20), cents decimal(18,2)"),
                              int(values.size()));
            // The field types repeat those of the table. No field names a format, since the values
            // are numbers and not dates.
            const QString session =
                CellSession(workbook, table, method, QStringLiteral("1|2|3|4|5|6"),
                            QStringLiteral("id*int**|value*double**|exact*decimal(18,6)**|rounded*decimal(18,6)**|"
                                           "shown*varchar(20)**|cents*decimal(18,2)**"));
            EXPECT_EQ(Run(session, QLatin1String(c.locale), method).toStdString(), "");
            QStringList expected;
            // The marker %3 stands twice because exact and rounded have the same type and so the
            // same result. The four texts go in with one call, which does not search the inserted
            // texts for markers again. Row 4 in en_US becomes 4|0.125|0.125000|0.125000|13%|0.13.
            for (int i = 0; i < values.size(); ++i)
                expected.append(QStringLiteral("%1|%2|%3|%3|%4|%5").arg(i + 1).arg(values[i], rounded[i], c.shown[i], cents[i]));
            EXPECT_EQ(Lines(QStringLiteral("select id, value, exact, rounded, shown, cents from %1 order by id").arg(table)),
                      expected.join(u'\n').toStdString());
        }
    }
}

// Cells as [value, number format or null] per column into argv[1] (.xlsx, openpyxl) and argv[4]
// (.xls, xlwt), in the 1904 date system when argv[2] is "1904"; argv[3] is
// {"header": [...], "rows": [[cell, ...], ...]}.
const char *kTypedCellsScript = R"(
import sys, json, openpyxl, xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904
sheetData = json.loads(sys.argv[3])
wb = openpyxl.Workbook()
if sys.argv[2] == '1904':
    wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.title = 'Data'
ws.append(sheetData['header'])
for row in sheetData['rows']:
    ws.append([value for value, _ in row])
    for c, (_, fmt) in enumerate(row):
        if fmt:
            ws.cell(row=ws.max_row, column=c + 1).number_format = fmt
wb.save(sys.argv[1])
book = xlwt.Workbook()
book.dates_1904 = sys.argv[2] == '1904'
sheet = book.add_sheet('Data')
for c, name in enumerate(sheetData['header']):
    sheet.write(0, c, name)
for r, row in enumerate(sheetData['rows']):
    for c, (value, fmt) in enumerate(row):
        if fmt:
            sheet.write(r + 1, c, value, xlwt.easyxf(num_format_str=fmt))
        else:
            sheet.write(r + 1, c, value)
book.save(sys.argv[4])
)";

// The workbooks of kTypedCellsScript, by the programs that wrote them.
QList<QPair<QString, QString>> TypedCellBooks(const QString &xlsx, const QString &xls)
{
    // The first of each pair is only the name for the trace text. Both files come from one run of
    // the script and hold the same cells, so the callers expect the same rows from either.
    return {{QStringLiteral("openpyxl"), xlsx}, {QStringLiteral("xlwt"), xls}};
}

// Date-time and time cells keep their milliseconds in columns with fractional seconds, negative
// times keep their sign, and numbers and dates give YEAR their year, through every write method and
// the SQL file. Day 46125 is 13 April 2026.
TEST_F(SessionCellValuesTest, TimesYearsAndFractionsOfASecondReachTheirColumnsThroughEveryWriteMethod)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    // Each cell is a value with its number format, null for none. tod and span hold the same -1.75
    // days in row 2, but h:mm:ss shows the time of day and drops the whole day, which leaves -18
    // hours, while [h]:mm:ss counts all 42. In the yr column 2024 and 1901 are plain numbers that
    // are the year themselves, and 46125 has a date format, so its year 2026 is taken.
    const QString cells = QStringLiteral(R"({"header": ["id", "ms", "us", "clock", "whole", "tod", "span", "yr"], "rows": [
        [[1, null], [46125.65660011574, "yyyy-mm-dd hh:mm:ss.000"], [46125.00000142889, "yyyy-mm-dd hh:mm:ss"],
         [0.0014525462962962964, "mm:ss.0"], [46125.65660011574, "yyyy-mm-dd hh:mm:ss"], [-0.25, "h:mm"],
         [-0.25, "[h]:mm"], [2024, null]],
        [[2, null], [46125.99999999537, "yyyy-mm-dd hh:mm:ss.000"], [46125.5, "dd/mm/yyyy hh:mm"],
         [0.5000014467592593, "hh:mm:ss.000"], [46125.999995370374, "yyyy-mm-dd hh:mm:ss"], [-1.75, "h:mm:ss"],
         [-1.75, "[h]:mm:ss"], [46125, "yyyy-mm-dd"]],
        [[3, null], [46125.5, "yyyy-mm-dd"], [46125.5, "yyyy-mm-dd"], [0.75, "h:mm AM/PM"], [46125.5, "yyyy-mm-dd"],
         [0.75, "h:mm"], [26.75, "[h]:mm"], [1901, null]]]})");
    // 15:45:30.250; 0.123456 s past midnight; 2:05.5; 23:59:59.9996, a day later to the
    // millisecond; 12:00:00.125; 23:59:59.6, a day later to the second.
    const QStringList expected = {
        QStringLiteral("1|2026-04-13 15:45:30.250|2026-04-13 00:00:00.123456|00:02:05.500|2026-04-13 15:45:30|-06:00:00|-06:00:00|2024"),
        QStringLiteral("2|2026-04-14 00:00:00.000|2026-04-13 12:00:00.000000|12:00:00.125|2026-04-14 00:00:00|-18:00:00|-42:00:00|2026"),
        QStringLiteral("3|2026-04-13 12:00:00.000|2026-04-13 12:00:00.000000|18:00:00.000|2026-04-13 12:00:00|18:00:00|642:00:00|1901")};
    const QString xlsx = Path(QStringLiteral("typed.xlsx"));
    const QString xls = Path(QStringLiteral("typed.xls"));
    // The argument 1900 leaves both writers in their usual date system, where day 46125 is the
    // date named above.
    ASSERT_EQ(RunPython(kTypedCellsScript, {xlsx, QStringLiteral("1900"), cells, xls}), QString());
    // The field's format: Auto Detect, the column's own form, and a layout the cells are not shown in.
    const QString formats[][3] = {{QStringLiteral("auto detect"), QStringLiteral("auto detect"), QStringLiteral("auto detect")},
                                  {QStringLiteral("%Y-%m-%d %H:%i:%s"), QStringLiteral("%Y-%m-%d %H:%i:%s"), QStringLiteral("%H:%i:%s")},
                                  {QStringLiteral("%d/%m/%Y %H:%i"), QStringLiteral("%m/%d/%Y %h:%i:%s %p"), QStringLiteral("%h:%i %p")}};
    int number = 0;
    for (const auto &[writer, workbook] : TypedCellBooks(xlsx, xls)) {
        for (const TWriteMethod method : kEveryMethod) {
            // One entry serves all fields of a run: format 0 goes to the two datetime columns, 1
            // to the timestamp and 2 to the three time columns. The expected rows do not change
            // with it, since the cells hold values and not texts to be parsed.
            for (const auto &format : formats) {
                SCOPED_TRACE(QStringLiteral("%1 through %2 with %3").arg(writer, QLatin1String(MethodName(method)), format[0]).toStdString());
                const QString table = QStringLiteral("f%1").arg(++number);
                // The timestamp is declared null because update and upsert start from rows that
                // hold only an id, and a server may otherwise treat a timestamp column as not null
                // and fill it by itself.
                CreateMethodTable(table, method,
                                  QStringLiteral("id int primary key, ms datetime(3), us timestamp(6) null, clock time(3), "
                                                 "whole datetime, tod time, span time, yr year"),
                                  3);
                // The marker %1 serves both ms and whole, and %3 the three time fields, so three
                // arguments fill six places. With auto detect the first date field reads
                // ms*datetime(3)*auto detect*. yr takes no format.
                const QString fields =
                    QStringLiteral("id*int**|ms*datetime(3)*%1*|us*timestamp(6)*%2*|clock*time(3)*%3*|whole*datetime*%1*|"
                                   "tod*time*%3*|span*time*%3*|yr*year(4)**")
                        .arg(format[0], format[1], format[2]);
                const QString session = CellSession(workbook, table, method, QStringLiteral("1|2|3|4|5|6|7|8"), fields);
                // The locale is fixed here, since the formats, writers and methods are what
                // varies; the test of the date workbooks covers the locales.
                EXPECT_EQ(Run(session, QStringLiteral("en_US"), method).toStdString(), "");
                EXPECT_EQ(Lines(QStringLiteral("select id, ms, us, clock, whole, tod, span, yr from %1 order by id").arg(table)),
                          expected.join(u'\n').toStdString());
            }
        }
    }
}

// A fraction format's negative section keeps its literals, and so the sign, from 2^53 on as below
// it; a text column takes the display text through every write method and the SQL file.
TEST_F(SessionCellValuesTest, AFractionFormatKeepsItsLiteralsAroundNumbersTooLargeForAFraction)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    // The raw string needs the delimiter json because the formats contain a closing bracket
    // followed by a quote, which would end a plain raw string early. Rows 1 to 3 have a second
    // section for negative numbers, with brackets in place of the sign. Row 5 has no such section,
    // so its sign has to come from the number.
    const QString cells = QStringLiteral(R"json({"header": ["id", "shown"], "rows": [
        [[1, null], [-0.5, "# ?/?;(# ?/?)"]], [[2, null], [-1e20, "# ?/?;(# ?/?)"]],
        [[3, null], [-9007199254740992.0, "# ?/?;(# ?/?)"]], [[4, null], [1e20, "# ?/?\" kg\""]],
        [[5, null], [-1e20, "\"$\"# ?/?"]]]})json");
    // The brackets replace the minus sign, so losing them would turn a negative number into a
    // positive one. In row 1 the whole part is empty, but the blank before the fraction stays. Row
    // 3 is 2^53, 9007199254740992, shown with 15 significant digits and so ending in 0. In row 5
    // the minus sign stands before the dollar sign.
    const QStringList expected = {QStringLiteral("1|( 1/2)"), QStringLiteral("2|(100000000000000000000)"),
                                  QStringLiteral("3|(9007199254740990)"), QStringLiteral("4|100000000000000000000 kg"),
                                  QStringLiteral("5|-$100000000000000000000")};
    const QString xlsx = Path(QStringLiteral("fractions.xlsx"));
    const QString xls = Path(QStringLiteral("fractions.xls"));
    ASSERT_EQ(RunPython(kTypedCellsScript, {xlsx, QStringLiteral("1900"), cells, xls}), QString());
    int number = 0;
    for (const auto &[writer, workbook] : TypedCellBooks(xlsx, xls)) {
        for (const TWriteMethod method : kEveryMethod) {
            SCOPED_TRACE(QStringLiteral("%1 through %2").arg(writer, QLatin1String(MethodName(method))).toStdString());
            const QString table = QStringLiteral("q%1").arg(++number);
            // The longest expected text has 24 characters, so varchar(40) holds each of them whole
            // and the comparison sees the full text.
            CreateMethodTable(table, method, QStringLiteral("id int primary key, shown varchar(40)"), int(expected.size()));
            const QString session =
                CellSession(workbook, table, method, QStringLiteral("1|2"), QStringLiteral("id*int**|shown*varchar(40)**"));
            EXPECT_EQ(Run(session, QStringLiteral("en_US"), method).toStdString(), "");
            EXPECT_EQ(Lines(QStringLiteral("select id, shown from %1 order by id").arg(table)), expected.join(u'\n').toStdString());
        }
    }
}

// A number that is no year a YEAR column holds, and a negative day count of the 1904 system, which
// starts on 1 January 1904, are refused with their rows into the bad-rows file, through every write
// method and the SQL file; the other rows are stored.
TEST_F(SessionCellValuesTest, ANumberThatIsNoYearAndANegative1904DayCountAreRefusedWithAMessage)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
        GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
    // One kind of refusal: the cells, and what has to be found afterwards in the table, the log
    // and the bad-rows file. The ids of stored and refused together have to be all ids of the
    // rows, since their number sizes the table for the update.
    struct Case {
        const char *what;
        const char *system;
        const char *type;
        const char *rows;  // JSON rows of [value, format] cells: the id, then the value
        QStringList stored;
        QStringList messages;
        QStringList refused;  // ids in the bad-rows file
    };
    // The YEAR numbers try the limits: 2155 is the last year taken, and 1900 lies just below the
    // first. 2024.6 is not rounded, and 26 is not read as a year of two digits. In the 1904 system
    // day 0 is 1 January 1904, and 44663 is 13 April 2026, because that count runs 1462 days
    // behind the 1900 one: 46125 - 1462 = 44663. Both -1 and -0.5 are refused.
    const Case cases[] = {
        {"numbers into YEAR", "1900", "year",
         R"([[[1, null], [2024, null]], [[2, null], [2024.6, null]], [[3, null], [26, null]], [[4, null], [0.5, "0.0"]],
             [[5, null], [2155, "0"]], [[6, null], [1900, null]]])",
         {"1|2024", "5|2155"},
         {"The number cell 2024.6 is not a year from 1901 to 2155, which a YEAR column takes",
          "The number cell 26 is not a year from 1901 to 2155, which a YEAR column takes",
          "The number cell 0.5 is not a year from 1901 to 2155, which a YEAR column takes",
          "The number cell 1900 is not a year from 1901 to 2155, which a YEAR column takes"},
         {"2", "3", "4", "6"}},
        {"a negative day count of the 1904 system", "1904", "date",
         R"([[[1, null], [0, "yyyy-mm-dd"]], [[2, null], [-1, "yyyy-mm-dd"]], [[3, null], [44663, "dd/mm/yyyy"]],
             [[4, null], [-0.5, "yyyy-mm-dd"]]])",
         {"1|1904-01-01", "3|2026-04-13"},
         {"The date cell -1 names no day from the year 1 to 9999", "The date cell -0.5 names no day from the year 1 to 9999"},
         {"2", "4"}},
    };
    // Tables are numbered through all cases, while workbooks are numbered by case, because every
    // method reads the same pair of files.
    int number = 0, book = 0;
    for (const Case &c : cases) {
        ++book;
        const QString xlsx = Path(QStringLiteral("refused%1.xlsx").arg(book));
        const QString xls = Path(QStringLiteral("refused%1.xls").arg(book));
        // The case supplies only the rows; the header is the same for both, which lets every
        // session below map the columns id and v.
        ASSERT_EQ(RunPython(kTypedCellsScript, {xlsx, QLatin1String(c.system),
                                                QStringLiteral(R"({"header": ["id", "v"], "rows": %1})").arg(QLatin1String(c.rows)), xls}),
                  QString());
        for (const auto &[writer, workbook] : TypedCellBooks(xlsx, xls)) {
            for (const TWriteMethod method : kEveryMethod) {
                SCOPED_TRACE(QStringLiteral("%1 by %2 through %3").arg(QLatin1String(c.what), writer, QLatin1String(MethodName(method))).toStdString());
                // The bad-rows file lies beside the workbook, named after it.
                const QString badRows = workbook.left(workbook.lastIndexOf(QLatin1Char('.'))) + QStringLiteral("_bad.csv");
                const QString table = QStringLiteral("r%1").arg(++number);
                // Counts the refused rows as well, so that an update finds each id and a row
                // missing from the result can not be mistaken for a refused one. The YEAR case has
                // 2 + 4 = 6 rows.
                const int rowCount = int(c.stored.size() + c.refused.size());
                CreateMethodTable(table, method, QStringLiteral("id int primary key, v %1").arg(QLatin1String(c.type)), rowCount);
                const QString session = CellSession(workbook, table, method, QStringLiteral("1|2"),
                                                    QStringLiteral("id*int**|v*%1**").arg(QLatin1String(c.type)), 10);
                const QString log = Path(table + QStringLiteral(".log"));
                // The runs for one workbook share the name of the bad-rows file. Removing it first
                // makes sure that the ids read below come from this run.
                QFile::remove(badRows);
                const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
                // Refused rows make the program end with exit code 2, even though the other rows
                // were stored.
                EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
                // The run above has only written rows.sql; the table is still empty. The second
                // call executes that file and has to end with 0, so the refused rows must not have
                // left a faulty statement in it.
                if (method == TWriteMethod::SqlFile) {
                    EXPECT_EQ(StartProgram(Logon() << QStringLiteral("sql=") + Path(QStringLiteral("rows.sql"))).ExitCode, 0);
                }
                // Update and upsert leave the rows they found and refused as they were.
                QStringList stored = c.stored;
                // Rows that existed before the run keep their null. For YEAR the update leaves ids
                // 2, 3, 4 and 6 as they were, whereas the upsert had only id 2 beforehand, so 3, 4
                // and 6 are absent from its table.
                for (const QString &id : c.refused)
                    if (method == TWriteMethod::BatchUpdate || (method == TWriteMethod::BatchUpsert && id == QLatin1String("2")))
                        stored << id + QStringLiteral("|NULL");
                // The comparison is by position and the query orders by id. Sorting as text gives
                // the same order as long as the ids have one digit.
                stored.sort();
                // The null is turned into the word NULL, so that an untouched row can be told from
                // one with an empty value.
                EXPECT_EQ(Lines(QStringLiteral("select id, ifnull(v, 'NULL') from %1 order by id").arg(table)),
                          stored.join(u'\n').toStdString());
                const QString text = ReadText(log);
                // Each message has to name its own cell value, so one general refusal for all rows
                // would not pass.
                for (const QString &message : c.messages) EXPECT_TRUE(text.contains(message)) << text.toStdString();
                const QString bad = ReadText(badRows);
                QStringList badIds;
                // Takes the first field of each line, without its quotes and without a carriage
                // return left over from the line end.
                for (const QString &line : bad.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    badIds << line.section(QLatin1Char(','), 0, 0).remove(QLatin1Char('"')).trimmed();
                // The pattern drops lines whose first field is no number, such as a header. What
                // is left has to match in order as well, so a row written twice or out of order
                // fails here.
                EXPECT_EQ(badIds.filter(QRegularExpression(QStringLiteral("^\\d+$"))), c.refused) << bad.toStdString();
            }
        }
    }
}

// Text times with Auto Detect: the time-only layouts are offered to a TIME field, whatever the
// locale, through every write method and the SQL file.
TEST_F(SessionCellValuesTest, TextTimesLoadIntoTimeColumnsWithAutoDetectUnderEveryLocale)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    const QString workbook = Path(QStringLiteral("times.xlsx"));
    // The three time columns hold texts, not time cells, so here the layout has to be detected.
    // They use the 24-hour form, the 12-hour form with AM or PM, and a form with milliseconds
    // after a third colon, which 00:00:00:999 tests with zeros in all the other places.
    ASSERT_EQ(RunPython(kTextWorkbookScript, {workbook,
                                              QStringLiteral(R"([[1, "15:45:00", "3:45:00 PM", "15:45:00:250"],
                                                                 [2, "08:05:30", "8:05:30 AM", "08:05:30:005"],
                                                                 [3, "23:59:59", "11:59:59 PM", "00:00:00:999"]])"),
                                              QStringLiteral(R"(["id", "t24", "t12", "tms"])")}),
              QString());
    // t24 and t12 name the same moments in two layouts and so have to agree in every row: 3:45:00
    // PM is stored as 15:45:00. The leading zeros of 005 count, giving .005 and not .5.
    const QString expected = QStringLiteral("1|15:45:00|15:45:00|15:45:00.250\n2|08:05:30|08:05:30|08:05:30.005\n"
                                            "3|23:59:59|23:59:59|00:00:00.999");
    // These locales differ in their usual time layouts, with and without AM and PM, yet the one
    // expected text holds for all of them.
    const QStringList locales = {QStringLiteral("C"), QStringLiteral("en_US"), QStringLiteral("en_GB"), QStringLiteral("de_DE"),
                                 QStringLiteral("fr_FR")};
    int number = 0;
    for (const QString &locale : locales) {
        for (const TWriteMethod method : kEveryMethod) {
            SCOPED_TRACE(QStringLiteral("%1 through %2").arg(locale, QLatin1String(MethodName(method))).toStdString());
            const QString table = QStringLiteral("t%1").arg(++number);
            // The plain time columns keep whole seconds; only tms has the three places its
            // milliseconds need.
            CreateMethodTable(table, method, QStringLiteral("id int primary key, t24 time, t12 time, tms time(3)"), 3);
            const QString session = CellSession(workbook, table, method, QStringLiteral("1|2|3|4"),
                                                QStringLiteral("id*int**|t24*time*auto detect*|t12*time*auto detect*|"
                                                               "tms*time(3)*auto detect*"));
            EXPECT_EQ(Run(session, locale, method).toStdString(), "");
            EXPECT_EQ(Lines(QStringLiteral("select id, t24, t12, tms from %1 order by id").arg(table)), expected.toStdString());
        }
    }
}

// A day count that names no calendar day is refused with its row, which the bad-rows file keeps.
TEST_F(SessionCellValuesTest, ADateCellOfNoCalendarDayGoesToTheBadRowsFileWithAMessage)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    // The counts lie around the end of February 1900. Day 59 is the 28th, 60 is the 29th that this
    // year did not have, and 61 is 1 March. The value 0.5 is half a day without a date. Ids follow
    // the list, so 60 is row 2 and 0.5 is row 3.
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
    // Only the loader runs here, so the table needs neither an extra column nor rows made
    // beforehand.
    Exec(QStringLiteral("create table k (id int primary key, day date)"));
    const QString session = CellSession(workbook, QStringLiteral("k"), TWriteMethod::Loader, QStringLiteral("1|2"),
                                        QStringLiteral("id*int**|day*date*auto detect*"), 10);
    const QString log = Path(QStringLiteral("run.log"));
    const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
    EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
    // Rows 1 and 4 are neighbours in the calendar although their counts are two apart. Moving day
    // 60 to either side would add a row with one of these dates and fail here.
    EXPECT_EQ(Rows(QStringLiteral("select id, day from k order by id")),
              (QStringList{QStringLiteral("1|1900-02-28"), QStringLiteral("4|1900-03-01")}));
    // The two refusals have different reasons, and each needs its own message in the log, so that
    // a user can tell a day that does not exist from a time without a date.
    const QString text = ReadText(log);
    EXPECT_TRUE(text.contains(QStringLiteral("The date cell 60 is 29 February 1900, a day that spreadsheets count but no calendar has")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("The date cell 0.5 holds a time without a date, which a DATE column can not take")))
        << text.toStdString();
    const QString bad = ReadText(Path(QStringLiteral("days_bad.csv")));
    // The ids are searched for with their quotes, so that a digit inside another value of the file
    // does not count as a hit.
    EXPECT_TRUE(bad.contains(QStringLiteral("\"2\"")) && bad.contains(QStringLiteral("\"3\""))) << bad.toStdString();
}


// A date field whose format is not the column's own takes a cell's value behind a mark character;
// a text of the sheet that begins with that character is refused with its row rather than taken
// as a value past the format, through every write method that binds its values.
TEST_F(SessionCellValuesTest, ATextDateBeginningWithTheValueMarkIsRefusedNotTakenAsAValue)
{
    if (!testenv::pythonHasModule(QStringLiteral("xlwt"))) GTEST_SKIP() << "python3-xlwt is missing";
    // The raw string passes the escape on unchanged, and Python turns it into the character
    // U+0001. The file is an .xls because the XML of an .xlsx can not hold that character as it
    // is. Row 1 is an ordinary text date, row 2 starts with the mark, and row 3 is a real date
    // cell, which has to get through although the field names a format.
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
    // The SQL file is left out, since it writes its values into statements instead of binding
    // them.
    for (const TWriteMethod method : {TWriteMethod::Loader, TWriteMethod::ValuesArray, TWriteMethod::OneByOne,
                                      TWriteMethod::BatchUpdate, TWriteMethod::BatchUpsert}) {
        SCOPED_TRACE(MethodName(method));
        const QString table = QStringLiteral("m%1").arg(++number);
        // The table is made here and not by CreateMethodTable because the upsert starts without
        // rows: all its ids are then inserted, and the refused id 2 is simply absent.
        QString ddl = QStringLiteral("create table %1 (id int primary key, day date").arg(table);
        ddl += method == TWriteMethod::OneByOne ? QStringLiteral(", b blob") : QString();
        ddl += method == TWriteMethod::ValuesArray ? QStringLiteral(", seq int not null auto_increment, key (seq)") : QString();
        Exec(ddl + QLatin1Char(')'));
        if (method == TWriteMethod::BatchUpdate)
            Exec(QStringLiteral("insert into %1 (id) values (1), (2), (3)").arg(table));
        // This layout is day first and so not the column's own form, which is the condition for
        // the mark to be used at all. It also fits the text 31/12/2024 in row 1.
        const QString session = CellSession(workbook, table, method, QStringLiteral("1|2"),
                                            QStringLiteral("id*int**|day*date*%d/%m/%Y*"), 10);
        const QString log = Path(QStringLiteral("marked.log"));
        // All methods share one log path, so the file is removed to keep the message of an earlier
        // method from satisfying the check below.
        QFile::remove(log);
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, 2) << call.Err.toStdString();
        // Only the update had a row for id 2 beforehand, and that row has to keep its null.
        const QString kept = method == TWriteMethod::BatchUpdate ? QStringLiteral("2|NULL") : QString();
        QStringList expected = {QStringLiteral("1|2024-12-31"), QStringLiteral("3|2026-04-13")};
        // Position 1 lies between ids 1 and 3, which matches the order by id of the query.
        if (!kept.isEmpty())
            expected.insert(1, kept);
        EXPECT_EQ(Rows(QStringLiteral("select id, ifnull(day, 'NULL') from %1 order by id").arg(table)), expected);
        // The message writes the mark as <U+0001>, since the bare character would not be visible
        // in the log. The refusal has to name the mark as its reason; a general complaint that the
        // text does not fit the format would not pass.
        EXPECT_TRUE(ReadText(log).contains(QStringLiteral("'<U+0001>2024-01-05' is not a date: it begins with the control character U+0001")))
            << ReadText(log).toStdString();
    }
}

}  // namespace
