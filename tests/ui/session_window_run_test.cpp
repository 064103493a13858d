// A session file opened in the window, run from its Summary page and closed, against the same file
// run by the program from the command line into a second table: both store the same rows, bad-rows
// files and SQL file; the window keeps every key of the file as it was and Close asks nothing. A
// setting changed after opening is asked about.
#include "WizardFixture.h"

#include "frame/UConvertSession.h"
#include "frame/USessionManager.h"
#include "mysql/CmdLineFixtures.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UWizardPages.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

namespace {

// What the test changes after opening; the question on Close must follow.
enum class TChange {
    ErrorsToAllow,   // the Summary page's error limit
    ExcludeLastRow,  // the field map: the last included column is no longer loaded
    RowCount,        // the Summary page's row count
};

// One session and what it must lead to. Both tests take the same fields: Table makes the target
// tables, Books is run as a script to write the workbooks, and Keys becomes the session file once
// its placeholders are filled in.
struct TSessionCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores, as GoogleTest demands.
    const char *Name;
    bool Folder;         // an .xln over the folder "books", else an .xlf
    const char *Table;   // the definition of both tables
    // Python that writes the workbooks; `d` is the folder "books", `orders` the bundled sample.
    const char *Books;
    // The session's own keys; @DIR@ is the folder "books", @SQL@ the SQL file's path.
    QStringList Keys;
    // Counts rows in the table and not rows read: a row refused by a field is left out.
    int StoredRows;      // what each road stores (for the SQL-file session: the table stays empty)
    TChange Change;
    // The field map as the Target page shows it after opening, row by row: "1|field|format|null" for
    // an included row, "0" for another (not looked at when empty).
    QStringList Shown = {};
};

// The columns stand in the same order as the entries of kOrderFields, and the last one receives
// the name of the workbook a row came from.
const char *const kOrdersTable =
    "(order_id int, customer varchar(40), city varchar(40), quantity int, unit_price decimal(10,2), "
    "order_date date, shipped_at datetime, note varchar(100), filename varchar(300))";

// Entries are parted by "|", and each holds name, type, format and null text parted by "*". So
// "order_date*date*auto detect*" has a format and no null text, while "customer*varchar(40)**" has
// neither.
const char *const kOrderFields =
    "order_id*int(11)**|customer*varchar(40)**|city*varchar(40)**|quantity*int(11)**|unit_price*decimal(10,2)**|"
    "order_date*date*auto detect*|shipped_at*datetime*auto detect*|note*varchar(100)**|filename*varchar(300)**";

// Rows of id, name, amount (a text amount "x" in the third row is refused by a decimal field).
const char *const kIdNameAmount = R"(
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'
ws.append(['id', 'name', 'amount'])
for i in range(1, 8):
    ws.append([i, 'n%d' % i, 'x' if i == 3 else i * 1.5])
wb.save(d + '/a.xlsx')
)";

// The same seven rows without the heading line, so the refused "x" still has the id 3 but sits one
// sheet row higher.
const char *const kIdNameAmountWithoutHeader = R"(
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'
for i in range(1, 8):
    ws.append([i, 'n%d' % i, 'x' if i == 3 else i * 1.5])
wb.save(d + '/a.xlsx')
)";

// Two sheets of id, name: the first sheet "First" is what an empty "Sheet" reads.
const char *const kTwoSheetsXlsx = R"(
wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'First'
ws.append(['id', 'name'])
for i in range(1, 6): ws.append([i, 'first %d' % i])
ws = wb.create_sheet('Second')
ws.append(['id', 'name'])
for i in range(10, 14): ws.append([i, 'second %d' % i])
wb.save(d + '/a.xlsx')
)";

// The same two sheets in the older format, which openpyxl cannot write: ids 1 to 5 on "First" and
// 10 to 13 on "Second". The n + 1 leaves row 0 to the headings.
const char *const kTwoSheetsXls = R"(
wb = xlwt.Workbook()
for title, first, count in (('First', 1, 5), ('Second', 10, 4)):
    ws = wb.add_sheet(title)
    ws.write(0, 0, 'id'); ws.write(0, 1, 'name')
    for n in range(count):
        ws.write(n + 1, 0, first + n); ws.write(n + 1, 1, '%s %d' % (title.lower(), first + n))
wb.save(d + '/a.xls')
)";

// The placeholder for the folder stays in the text until WriteSession fills it in, since the
// temporary folder is not known when the cases are built.
QStringList OneBook(const QString &book, const QStringList &keys)
{
    return QStringList{QStringLiteral("SourceFile=@DIR@/") + book} + keys;
}

// A folder session over the workbooks of the filter; `first` the workbook its window last showed.
QStringList FolderOf(const QString &filter, const QString &first, const QStringList &keys)
{
    return QStringList{QStringLiteral("DataFolder=@DIR@"), QStringLiteral("Filter=") + filter,
                       QStringLiteral("SourceFile=@DIR@/") + first} +
           keys;
}

// The counts follow from the scripts. Three equal copies of the sample give 3 times 299, or 897.
// Seven rows with one refused "x" give 6, and two books of three rows give 6 as well. Reading only
// "First" gives 5, reading all sheets 5 + 4 = 9. Skipping 2 of the 5 rows leaves 3, with the row
// limit at the largest 32-bit integer so that adding to it would overflow. The session with an SQL
// file stores 0, as its rows go into that file.
std::vector<TSessionCase> Cases()
{
    // The expected field maps have one row for each source column. "Columns=1|3" over three
    // columns shows "1|id||", "0", "1|amount||". With no column numbers but the names id, amount
    // and note, the headings id, name, Amount, x, NOTE, y are matched without regard to letter
    // case, so rows 1, 3 and 5 are included. With an empty DestFields the fields shown are those
    // of the table. A case that names ExcludeLastRow needs at least one included row, or nothing
    // would be changed.
    return {
        {"FolderWithTheFileNameColumn", true, kOrdersTable,
         "import shutil\nfor n in ('o1', 'o2', 'o3'): shutil.copy(orders, d + '/' + n + '.xlsx')\n",
         FolderOf(QStringLiteral("*.xlsx"), QStringLiteral("o1.xlsx"),
                  {QStringLiteral("Recursive=0"), QStringLiteral("AddFileNameColumn=1"), QStringLiteral("FileNameWithoutExt=0"),
                   QStringLiteral("MoveFiles=0"), QStringLiteral("MoveToFolder="), QStringLiteral("Columns=1|2|3|4|5|6|7|8|9"),
                   QStringLiteral("SelectedColumnNames=order_id|customer|city|quantity|unit_price|order_date|shipped_at|note|FileName"),
                   QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Orders"), QStringLiteral("Header=-1"),
                   QStringLiteral("LoadType=0"), QStringLiteral("DestFields=") + QLatin1String(kOrderFields),
                   QStringLiteral("LoadRowsType=All"), QStringLiteral("LoadRows=0"), QStringLiteral("SkipRows=0"),
                   QStringLiteral("ErrorsToAllow=0")}),
         897, TChange::ExcludeLastRow,
         {"1|order_id||", "1|customer||", "1|city||", "1|quantity||", "1|unit_price||", "1|order_date|auto detect|",
          "1|shipped_at|auto detect|", "1|note||", "1|filename||"}},
        {"FolderWithoutColumnsAndHeadersAbThenAbc", true, "(a int, b varchar(20), c varchar(20))",
         "for name, cols in (('a', 2), ('b', 3)):\n"
         "    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
         "    ws.append(['a', 'b', 'c'][:cols])\n"
         "    for i in range(1, 4): ws.append([i, '%s%d' % (name, i), 'c%d' % i][:cols])\n"
         "    wb.save(d + '/' + name + '.xlsx')\n",
         FolderOf(QStringLiteral("*.xlsx"), QStringLiteral("a.xlsx"),
                  {QStringLiteral("Columns="), QStringLiteral("SelectedColumnNames="), QStringLiteral("MapColumns=1"),
                   QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                   QStringLiteral("DestFields=a*int(11)**|b*varchar(20)**|c*varchar(20)**")}),
         6, TChange::ErrorsToAllow},
        {"FolderWithoutColumnsOrHeaderTwoThenThreeColumns", true, "(x int, y varchar(20), z varchar(20))",
         "for name, cols in (('a', 2), ('b', 3)):\n"
         "    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
         "    for i in range(1, 4): ws.append([i, '%s%d' % (name, i), 'c%d' % i][:cols])\n"
         "    wb.save(d + '/' + name + '.xlsx')\n",
         FolderOf(QStringLiteral("*.xlsx"), QStringLiteral("a.xlsx"),
                  {QStringLiteral("Columns="), QStringLiteral("SelectedColumnNames="), QStringLiteral("MapColumns=1"),
                   QStringLiteral("Sheet=Data"), QStringLiteral("Header=0"),
                   QStringLiteral("DestFields=x*int(11)**|y*varchar(20)**|z*varchar(20)**")}),
         6, TChange::ErrorsToAllow},
        {"NoFieldListWithHeader", false, "(id int, name varchar(20), amount decimal(8,2))", kIdNameAmount,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|2|3"), QStringLiteral("SelectedColumnNames=id|name|amount"),
                  QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=")}),
         6, TChange::ExcludeLastRow, {"1|id||", "1|name||", "1|amount||"}},
        {"NoFieldListWithoutHeader", false, "(id int, name varchar(20), amount decimal(8,2))",
         kIdNameAmountWithoutHeader,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|2|3"), QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"),
                  QStringLiteral("Header=0"), QStringLiteral("DestFields=")}),
         6, TChange::ExcludeLastRow, {"1|id||", "1|name||", "1|amount||"}},
        {"FolderWithoutFieldList", true, "(id int, name varchar(20), amount decimal(8,2))",
         "for name, first in (('a', 1), ('b', 10)):\n"
         "    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
         "    ws.append(['id', 'name', 'amount'])\n"
         "    for i in range(first, first + 3): ws.append([i, 'n%d' % i, i * 0.5])\n"
         "    wb.save(d + '/' + name + '.xlsx')\n",
         FolderOf(QStringLiteral("*.xlsx"), QStringLiteral("a.xlsx"),
                  {QStringLiteral("Columns="), QStringLiteral("SelectedColumnNames="), QStringLiteral("MapColumns=1"),
                   QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"), QStringLiteral("DestFields=")}),
         6, TChange::ExcludeLastRow},
        {"NoColumnsWithADateFormatAndANullValue", false, "(id int, due date, note varchar(20))",
         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
         "ws.append(['id', 'due', 'note'])\n"
         "for i in range(1, 6): ws.append([i, '%02d/01/2024' % (i + 10), '-' if i % 2 else 'note %d' % i])\n"
         "wb.save(d + '/a.xlsx')\n",
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns="), QStringLiteral("SelectedColumnNames="), QStringLiteral("MapColumns=1"),
                  QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=id*int(11)**|due*date*dd/mm/yyyy*|note*varchar(20)**-")}),
         5, TChange::ExcludeLastRow, {"1|id||", "1|due|dd/mm/yyyy|", "1|note||-"}},
        {"ColumnsByPositionWithoutHeader", false, "(id int, amount decimal(8,2))", kIdNameAmountWithoutHeader,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|3"), QStringLiteral("SelectedColumnNames="), QStringLiteral("MapColumns=1"),
                  QStringLiteral("Sheet=Data"), QStringLiteral("Header=0"),
                  QStringLiteral("DestFields=id*int(11)**|amount*decimal(8,2)**")}),
         6, TChange::ExcludeLastRow, {"1|id||", "0", "1|amount||"}},
        {"NoSheetInAnXlsx", false, "(id int, name varchar(20))", kTwoSheetsXlsx,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"), QStringLiteral("MapColumns=1"),
                  QStringLiteral("Sheet="), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=id*int(11)**|name*varchar(20)**")}),
         5, TChange::ErrorsToAllow},
        {"NoSheetInAnXls", false, "(id int, name varchar(20))", kTwoSheetsXls,
         OneBook(QStringLiteral("a.xls"),
                 {QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"), QStringLiteral("MapColumns=1"),
                  QStringLiteral("Sheet="), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=id*int(11)**|name*varchar(20)**")}),
         5, TChange::ErrorsToAllow},
        {"EverySheet", false, "(id int, name varchar(20))", kTwoSheetsXlsx,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"), QStringLiteral("MapColumns=1"),
                  QStringLiteral("Sheet=ALL"), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=id*int(11)**|name*varchar(20)**")}),
         9, TChange::ErrorsToAllow},
        {"SkippedRowsAndTheLargestRowCount", false, "(id int, name varchar(20))", kTwoSheetsXlsx,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"), QStringLiteral("MapColumns=1"),
                  QStringLiteral("Sheet=First"), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=id*int(11)**|name*varchar(20)**"), QStringLiteral("LoadRowsType=Part"),
                  QStringLiteral("LoadRows=2147483647"), QStringLiteral("SkipRows=2")}),
         3, TChange::RowCount},
        {"NoColumnsButChosenNames", false, "(id int, amount decimal(8,2), note varchar(20))",
         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
         "ws.append(['id', 'name', 'Amount', 'x', 'NOTE', 'y'])\n"
         "for i in range(1, 11): ws.append([i, 'n%d' % i, i * 2.5, 'x', 'note %d' % i, 'y'])\n"
         "wb.save(d + '/a.xlsx')\n",
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns="), QStringLiteral("SelectedColumnNames=id|amount|note"),
                  QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields=id*int(11)**|amount*decimal(8,2)**|note*varchar(20)**")}),
         10, TChange::ExcludeLastRow, {"1|id||", "0", "1|amount||", "0", "1|note||", "0"}},
        {"NoFieldListIntoTheSqlFile", false, "(id int, name varchar(20), amount decimal(8,2))", kIdNameAmount,
         OneBook(QStringLiteral("a.xlsx"),
                 {QStringLiteral("Columns=1|2|3"), QStringLiteral("SelectedColumnNames=id|name|amount"),
                  QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=Data"), QStringLiteral("Header=-1"),
                  QStringLiteral("DestFields="), QStringLiteral("SaveToSqlFile=@SQL@")}),
         0, TChange::ErrorsToAllow},
    };
}

// GoogleTest finds this by the type of its argument, so it must stay in the same namespace as
// TSessionCase. Without it a failure would print the bytes of the struct instead of the name.
void PrintTo(const TSessionCase &test, std::ostream *out)
{
    *out << test.Name;
}

// The keys of the file's one section.
QMap<QString, QString> ReadKeys(const QString &fileName)
{
    // A key that occurs twice keeps its last value, as insert replaces the earlier one.
    QMap<QString, QString> keys;
    QString section;
    for (const QString &line : cmdlinetest::ReadText(fileName).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1Char('['))) {
            section = text;
            continue;
        }
        // Cut at the first equals sign, so a value may contain more of them. A line without one,
        // or with nothing before it, is passed over, and so are lines outside [Load].
        const int equals = text.indexOf(QLatin1Char('='));
        if (section == QLatin1String("[Load]") && equals > 0)
            keys.insert(text.left(equals), text.mid(equals + 1));
    }
    return keys;
}

// A field list without the type of each field, which the window takes from the table.
QString FieldsWithoutTypes(const QString &fields)
{
    // "due*date*dd/mm/yyyy*" splits into four parts and becomes "due*dd/mm/yyyy*". An entry of
    // three parts has no place for a format: "a*b*c" becomes "a**c", with the format left empty,
    // so that both forms can be compared. Missing parts count as empty. An empty list stays empty,
    // which matters for sessions without a field list: the fields the window fills in by itself
    // must not turn up in the saved session.
    QStringList entries;
    for (const QString &entry : fields.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QLatin1Char('*'));
        entries << (parts.size() == 3 ? QStringList{parts[0], QString(), parts[2]}
                                      : QStringList{parts.value(0), parts.value(2), parts.value(3)})
                       .join(QLatin1Char('*'));
    }
    return entries.join(QLatin1Char('|'));
}

// The bad-rows files beside the workbooks, by name; taken away so the next run starts without them.
QMap<QString, QString> TakeBadRowsFiles(const QString &folder)
{
    // Keyed by the bare file name with the whole text as value, so comparing two of these maps
    // compares which files exist as well as what is in them. Folders below the given one are not
    // searched.
    QMap<QString, QString> files;
    for (QDirIterator it(folder, {QStringLiteral("*_bad.*")}, QDir::Files); it.hasNext();) {
        const QString path = it.next();
        files.insert(QFileInfo(path).fileName(), cmdlinetest::ReadText(path));
        QFile::remove(path);
    }
    return files;
}

// The button is looked up by its object name. A click on a disabled button does nothing in Qt, so
// its state is asserted first, to make the failure appear here and not as a missing result later.
// The assertions leave only this helper: the caller carries on after a failure.
void Click(QWidget *page, const char *button)
{
    auto *control = page->findChild<QPushButton *>(QString::fromLatin1(button));
    ASSERT_NE(control, nullptr) << button;
    ASSERT_TRUE(control->isEnabled()) << button;
    control->click();
}

// Gives the tests both roads for a session: it writes the workbooks and the session file, then
// drives a wizard through them with queued clicks. The base fixture supplies the database server,
// the temporary folder and the message catcher. Questions put to the user are gathered in
// Questions, and each is answered with No.
class SessionWindowRunTest : public uitest::WizardTest, public ::testing::WithParamInterface<TSessionCase> {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so it has to be asked
        // about here before going on.
        if (IsSkipped())
            return;
        if (!testenv::pythonHasModule(QStringLiteral("openpyxl")) || !testenv::pythonHasModule(QStringLiteral("xlwt")))
            GTEST_SKIP() << "python3-openpyxl or python3-xlwt is missing";
        TSessionDialogs dialogs;
        // Answering false means No: the tests can see that a question came up without a session
        // being saved. The handler keeps a pointer to this fixture, which is why TearDown puts
        // empty dialogs in its place.
        dialogs.ConfirmYesNo = [this](const QString &text) {
            Questions << text;
            return false;
        };
        TSessionManager::SetDialogs(dialogs);
    }

    void TearDown() override
    {
        // Freed here and not left to the destructor: members are destroyed from the last to the
        // first, so Manager would be gone before the wizard that was given its address. It also
        // goes while the dialogs and the base fixture are still set up.
        OpenWizard.reset();
        TSessionManager::SetDialogs(TSessionDialogs());
        WizardTest::TearDown();
    }

    QString Books() const { return Dir.filePath(QStringLiteral("books")); }
    QString SqlFile() const { return Dir.filePath(QStringLiteral("rows.sql")); }

    // Runs the case's script in the system's Python after a short head that imports both workbook
    // modules and defines the two names the scripts use, `d` and `orders`.
    void WriteBooks(const char *script)
    {
        QDir().mkpath(Books());
        // The paths go in as Python literals through one arg call, and the script is added only
        // afterwards: its own percent signs, as in 'n%d', must stay out of reach of arg.
        const QString body = QStringLiteral("import openpyxl, xlwt\nd = %1\norders = %2\n")
                                 .arg(PythonText(Books()), PythonText(QStringLiteral(RONDELO_SOURCE_DIR "/examples/orders.xlsx"))) +
                             QString::fromUtf8(script);
        QProcess python;
        python.setWorkingDirectory(Dir.path());
        python.start(testenv::systemPython(), {QStringLiteral("-c"), body});
        // Waits up to a minute, since starting Python and writing several books can take a while.
        // If the script fails, its error output becomes the message of the assertion.
        python.waitForFinished(60000);
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }

    // The session file of the case into `table`.
    QString WriteSession(const TSessionCase &test, const QString &name, const QString &table)
    {
        // The types must agree with the extension chosen below and with the wizard that
        // RunInTheWindow creates; all three follow from Folder.
        const QStringList type = test.Folder
            ? QStringList{QStringLiteral("ConvertType=ExcelSetToTable"), QStringLiteral("SourceType=ExcelSet")}
            : QStringList{QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel")};
        QStringList keys = type + QStringList{QStringLiteral("DestType=Table"), QStringLiteral("DestSchema=") + Server->database,
                                              QStringLiteral("DestTable=") + table};
        // Works on a copy of each key because replace changes the string in place. A key without a
        // placeholder goes in as it is.
        for (const QString &key : test.Keys)
            keys << QString(key).replace(QStringLiteral("@DIR@"), Books()).replace(QStringLiteral("@SQL@"), SqlFile());
        const QString file = Dir.filePath(name + (test.Folder ? QStringLiteral(".xln") : QStringLiteral(".xlf")));
        cmdlinetest::WriteText(file, cmdlinetest::SessionText(keys));
        return file;
    }

    // Goes through the widgets of the pages, as a user would, so that the session has to notice
    // the change by itself. It needs an open wizard whose session has been loaded; before that
    // there would be no value or field map to change.
    void ApplyChange(TChange change)
    {
        TWizardDlg *summary = OpenWizard->SummaryPage();
        switch (change) {
        case TChange::ErrorsToAllow: {
            auto *errors = Find<QSpinBox>(summary, "edtErrorsToAllow");
            // Added to the present value, so that the result differs from whatever the file held.
            errors->setValue(errors->value() + 7);
            break;
        }
        case TChange::RowCount: {
            auto *rows = Find<QSpinBox>(summary, "edtConvertRows");
            // The case that uses this opens with the largest row count, so 1 is surely a change.
            rows->setValue(1);
            break;
        }
        case TChange::ExcludeLastRow: {
            auto *grid = Find<QTableWidget>(OpenWizard->DestPage(), "grdFields");
            // Searched from the bottom for the last row that is still checked. For a map of 1, 0,
            // 1, 0, 1, 0 that is the fifth row. The inner break ends only this loop, so no more
            // than one field is taken out.
            for (int row = grid->rowCount() - 1; row >= 0; --row) {
                if (grid->item(row, 0)->checkState() == Qt::Checked) {
                    grid->item(row, 0)->setCheckState(Qt::Unchecked);
                    break;
                }
            }
            break;
        }
        }
    }

    // The Target page's field map as TSessionCase::Shown gives it.
    QStringList ShownFieldMap()
    {
        // Column 0 carries the check box, 2 the field list, 3 the format list and 4 the null text.
        auto *grid = Find<QTableWidget>(OpenWizard->DestPage(), "grdFields");
        QStringList rows;
        // Without a grid the list comes back empty, so a comparison fails instead of the test
        // crashing.
        for (int row = 0; grid && row < grid->rowCount(); ++row) {
            if (grid->item(row, 0)->checkState() != Qt::Checked) {
                rows << QStringLiteral("0");
                continue;
            }
            // A cell without a combo box gives an empty part, so a row always has its four parts:
            // "1|id||" has neither format nor null text.
            const auto *field = qobject_cast<QComboBox *>(grid->cellWidget(row, 2));
            const auto *format = qobject_cast<QComboBox *>(grid->cellWidget(row, 3));
            rows << QStringList{QStringLiteral("1"), field ? field->currentText() : QString(), format ? format->currentText() : QString(),
                                grid->item(row, 4)->text()}
                        .join(QLatin1Char('|'));
        }
        return rows;
    }

    // Opens the session, changes a setting when asked to, runs it from the Summary page and closes
    // the Convert page; the page the run showed.
    QString RunInTheWindow(const QString &session, bool folder, const std::optional<TChange> &change)
    {
        // The wizard is chosen by the caller's flag and not by the file, so the flag must be the
        // one the session was written with.
        if (folder)
            OpenWizard = std::make_unique<TNTo1Wizard>(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelSetToTable")));
        else
            OpenWizard = std::make_unique<T1To1Wizard>(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
        // Done before loading, so that the session is opened with the fixture's own manager.
        OpenWizard->Configuration()->SaveLoadAgent().SetSessionManager(&Manager);
        QString ranOn;
        // LoadSession shows the pages and returns only after they are closed, so the steps are
        // queued beforehand and run from the event loop inside it. They use local variables by
        // reference, which is sound because this function is still waiting at that point.
        QTimer::singleShot(0, [&] {
            // Read before the change is made, as Shown must hold the map the file led to.
            Shown = ShownFieldMap();
            if (change)
                ApplyChange(*change);
            Click(OpenWizard->SummaryPage(), "btnNext");
            // Taken between the run and the close, since afterwards no page is visible. "none"
            // tells a missing page from one with an empty title.
            ranOn = OpenWizard->VisiblePage() ? OpenWizard->VisiblePage()->windowTitle() : QStringLiteral("none");
            // Closing is the moment at which a changed session is asked about.
            Click(OpenWizard->ConvertPage(), "btnClose");
        });
        OpenWizard->LoadSession(session);
        EXPECT_EQ(OpenWizard->VisiblePage(), nullptr) << "closed";
        return ranOn;
    }

    // A select without an order may return rows in any sequence, so they are sorted before two
    // tables are compared. Equal rows are all kept, so the size is the row count.
    QStringList TableRows(const QString &table)
    {
        QStringList rows = Rows(QStringLiteral("select * from `%1`").arg(table));
        rows.sort();
        return rows;
    }

    // Kept after the run has closed its pages, because the first test still saves the session it
    // holds.
    std::unique_ptr<TConvertWizard> OpenWizard;
    QStringList Shown;  // the field map after opening
    TSessionManager Manager;
    QStringList Questions;
};

TEST_P(SessionWindowRunTest, StoresWhatTheCommandLineStoresAndKeepsTheSession)
{
    const TSessionCase &test = GetParam();
    // Two tables of the same definition, one for each road, so that neither run can see or add to
    // the other's rows.
    const QString windowTable = CreateTable(uitest::UniqueName(QStringLiteral("sww")), QString::fromUtf8(test.Table));
    const QString lineTable = CreateTable(uitest::UniqueName(QStringLiteral("swl")), QString::fromUtf8(test.Table));
    WriteBooks(test.Books);
    const QString session = WriteSession(test, QStringLiteral("window"), windowTable);
    // Read before the run, so that the later comparison is with what was written and not with what
    // the window may have made of the file.
    const QMap<QString, QString> keys = ReadKeys(session);

    EXPECT_EQ(RunInTheWindow(session, test.Folder, std::nullopt), QStringLiteral("Convert"));
    EXPECT_EQ(Catcher.Messages, QStringList());
    EXPECT_EQ(Questions, QStringList()) << "nothing was changed";
    if (!test.Shown.isEmpty())
        EXPECT_EQ(Shown, test.Shown);
    const QStringList windowRows = TableRows(windowTable);
    // The command line works on the same folder of books and the same SQL file path. The results
    // of the window are therefore read and removed now, or the second run could pass by leaving
    // the old files where they are.
    const QMap<QString, QString> windowBadRows = TakeBadRowsFiles(Books());
    const QString windowSql = cmdlinetest::ReadText(SqlFile());
    QFile::remove(SqlFile());

    // The session as the pages hold it after the run, saved: every key of the file as it was.
    const QString kept = Dir.filePath(QStringLiteral("kept.session"));
    OpenWizard->Session()->SaveToFile(kept);
    const QMap<QString, QString> keptKeys = ReadKeys(kept);
    // Only the keys that the file had are compared; the saved session may hold more. A key that
    // got lost reads as empty and fails if the file gave it a value. Field lists are compared
    // without their types.
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        if (key.key() == QLatin1String("DestFields"))
            EXPECT_EQ(FieldsWithoutTypes(keptKeys.value(key.key())), FieldsWithoutTypes(key.value()));
        else
            EXPECT_EQ(keptKeys.value(key.key()), key.value()) << key.key().toStdString();
    }

    // Written with the same keys, so the two sessions differ only in the file name and the target
    // table.
    const QString lineSession = WriteSession(test, QStringLiteral("line"), lineTable);
    const cmdlinetest::TCall call = cmdlinetest::StartProgram(
        cmdlinetest::LogonArguments(*Server, Server->database, Server->password)
        << QStringLiteral("session=") + lineSession << QStringLiteral("logfile=") + Dir.filePath(QStringLiteral("line.log")));
    // Other exit codes are let through, since some cases contain a row that is refused; what the
    // run did is judged by the tables and files below.
    EXPECT_NE(call.ExitCode, -1) << call.Err.toStdString();
    EXPECT_EQ(windowRows.size(), test.StoredRows) << windowRows.join(u'\n').toStdString();
    EXPECT_EQ(TableRows(lineTable), windowRows) << cmdlinetest::ReadText(Dir.filePath(QStringLiteral("line.log"))).toStdString();
    EXPECT_EQ(TakeBadRowsFiles(Books()), windowBadRows);
    // The statements name the table they go into, so the second table's name is exchanged for the
    // first one's before the texts are compared.
    EXPECT_EQ(cmdlinetest::ReadText(SqlFile()).replace(lineTable, windowTable), windowSql);
    // Two equal but empty texts would satisfy the comparison above, so a session with an SQL file
    // must also show an insert, and one without must have left no text.
    if (keys.value(QStringLiteral("SaveToSqlFile")).isEmpty())
        EXPECT_TRUE(windowSql.isEmpty());
    else
        EXPECT_TRUE(windowSql.contains(QStringLiteral("insert"), Qt::CaseInsensitive)) << windowSql.toStdString();
}

TEST_P(SessionWindowRunTest, ASettingChangedAfterOpeningIsAskedAbout)
{
    const TSessionCase &test = GetParam();
    const QString table = CreateTable(uitest::UniqueName(QStringLiteral("swc")), QString::fromUtf8(test.Table));
    WriteBooks(test.Books);
    const QString session = WriteSession(test, QStringLiteral("window"), table);
    // Kept from before the run, to show that answering No leaves the file as it was, byte for
    // byte.
    const QByteArray before = cmdlinetest::ReadText(session).toUtf8();

    EXPECT_EQ(RunInTheWindow(session, test.Folder, test.Change), QStringLiteral("Convert"));
    // Exactly one question: none would mean that the change went unnoticed, two that the user is
    // asked twice. It is an assertion because the next line reads the first entry.
    ASSERT_EQ(Questions.size(), 1) << Catcher.Messages.join(u'|').toStdString();
    EXPECT_TRUE(Questions[0].startsWith(QStringLiteral("Save changed session now?"))) << Questions[0].toStdString();
    EXPECT_EQ(cmdlinetest::ReadText(session).toUtf8(), before) << "No keeps the file";
}

// Each case goes through both tests. The last argument names a run after its case, so a failure or
// a filter shows the session instead of a number.
INSTANTIATE_TEST_SUITE_P(Sessions, SessionWindowRunTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<TSessionCase> &info) { return std::string(info.param.Name); });

}  // namespace
