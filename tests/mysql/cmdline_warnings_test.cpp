// What the readers and the writer warn of in a command-line run reaches the user who started it: the
// run log and standard error each show every such warning once. Workbooks written by openpyxl,
// altered with python's zipfile where no program writes the fault; an .xls with a macro sheet, which
// no installed program writes, is laid out record by record.
#include "CmdLineFixtures.h"
#include "spreadsheet/xls/BiffBuilder.h"

#include <QElapsedTimer>
#include <QThread>

using namespace cmdlinetest;

namespace {

// argv[1] the workbook, argv[2] what to do to it. Sheet "Data": id and name, two rows.
const char *kWorkbookScript = R"(
import io, struct, sys, zipfile, openpyxl
path, fault = sys.argv[1], sys.argv[2]
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["id", "name"])
ws.append([1, "ann"])
ws.append([2, "bob"])
if fault == "wider":
    more = wb.create_sheet("More")
    more.append(["id", "name", "note", "extra"])
    more.append([3, "cy", "a", "b"])
    more.append([4, "dee", "c", None])
    more.append([5, "eve", None, "d"])
if fault == "rows":
    for i in range(3, int(sys.argv[3]) + 1):
        ws.append([i, "n%d" % i])
buffer = io.BytesIO()
wb.save(buffer)
with zipfile.ZipFile(buffer) as z:
    parts = {info.filename: z.read(info) for info in z.infolist()}
if fault == "macro":
    # A macro sheet after the data, as a workbook saved with Excel 4 macros has it.
    parts["xl/workbook.xml"] = parts["xl/workbook.xml"].replace(
        b"</sheets>", b'<sheet xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
        b' name="Macro1" sheetId="9" r:id="rIdMacro"/></sheets>')
    parts["xl/_rels/workbook.xml.rels"] = parts["xl/_rels/workbook.xml.rels"].replace(
        b"</Relationships>",
        b'<Relationship Id="rIdMacro" Type="http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet"'
        b' Target="macrosheets/sheet1.xml"/></Relationships>')
    parts["xl/macrosheets/sheet1.xml"] = (
        b'<xm:macrosheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
        b' xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><sheetData/></xm:macrosheet>')
out = io.BytesIO()
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name, data in parts.items():
        stored = fault == "crc" and name == "xl/worksheets/sheet1.xml"
        z.writestr(name, data, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)
data = bytearray(out.getvalue())
if fault == "crc":
    # The stored sheet's CRC, in its local and its central header, no longer matches its bytes.
    with zipfile.ZipFile(io.BytesIO(bytes(data))) as z:
        info = z.getinfo("xl/worksheets/sheet1.xml")
    bad = (info.CRC ^ 0x5A5A5A5A) & 0xFFFFFFFF
    struct.pack_into("<I", data, info.header_offset + 14, bad)
    central = data.find(b"PK\x01\x02" + data[info.header_offset + 4:info.header_offset + 14])
    while data[central + 46:central + 46 + len(info.filename)] != info.filename.encode():
        central = data.find(b"PK\x01\x02", central + 4)
    struct.pack_into("<I", data, central + 16, bad)
with open(path, "wb") as f:
    f.write(bytes(data))
)";

// An .xls whose sheet "Data" holds id and name, two rows, followed by the macro sheet "Macro1"
// (BOF type 0x40) with a cell of its own.
QByteArray XlsWithMacroSheet()
{
    using namespace bifftest;
    const auto label = [](int row, int col, const QString &text) { return record(0x0204, cell(row, col, 15) + str16(text)); };
    Workbook book(8);
    book.sheets = {Sheet{QStringLiteral("Data"), 0, Bof::Worksheet,
                         label(0, 0, QStringLiteral("id")) + label(0, 1, QStringLiteral("name")) + label(1, 0, QStringLiteral("1")) +
                             label(1, 1, QStringLiteral("ann")) + label(2, 0, QStringLiteral("2")) + label(2, 1, QStringLiteral("bob"))},
                   Sheet{QStringLiteral("Macro1"), 1, Bof::Macro, label(0, 0, QStringLiteral("Auto_Open"))}};
    return book.file();
}

class CmdLineWarningsTest : public CmdLineTest {
protected:
    QString Session(const QString &workbook, const QString &sheet, const QString &table)
    {
        const QString session = Path(table + QStringLiteral(".xlf"));
        WriteText(session, SessionText({QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                        QStringLiteral("DestType=Table"), QStringLiteral("SourceFile=") + workbook,
                                        QStringLiteral("Columns=1|2"), QStringLiteral("SelectedColumnNames=id|name"),
                                        QStringLiteral("MapColumns=1"), QStringLiteral("Sheet=") + sheet,
                                        QStringLiteral("Header=-1"), QStringLiteral("DestSchema=") + Database(),
                                        QStringLiteral("DestTable=") + table, QStringLiteral("LoadType=0"),
                                        QStringLiteral("DestFields=id*int**|name*varchar(20)**"),
                                        QStringLiteral("ErrorsToAllow=0")}));
        return session;
    }

    static void ExpectOnce(const QString &where, const QString &text, const QString &warning)
    {
        EXPECT_EQ(text.count(warning), 1) << where.toStdString() << " should hold once: " << warning.toStdString()
                                          << "\n" << text.toStdString();
    }
};

// A workbook whose values may have been changed by damage read past (a part whose CRC-32 does not
// match) is imported, but the run says so by its exit code 2: for a scheduled run the exit code is
// what counts. Every other warning leaves a run that stored every row at 0.
TEST_F(CmdLineWarningsTest, ReaderWarningsReachTheRunLogAndStandardErrorOnce)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    struct Case {
        const char *fault;
        const char *sheet;
        int rows;  // rows stored
        int exitCode;
        QString warning;
    };
    const Case cases[] = {
        {"crc", "Data", 2, 2, QStringLiteral("ZIP entry xl/worksheets/sheet1.xml: its CRC-32 does not match; the part is read as it inflated")},
        {"macro", "Data", 2, 0, QStringLiteral("sheet \"Macro1\" is not a worksheet")},
        {"xls_macro", "Data", 2, 0,
         QStringLiteral("%1: sheet \"Macro1\" is not a worksheet (an Excel 4 macro sheet); it is read without cells")},
        // The columns are the first sheet's; of "More", C2:D4 holds four values, C1:D1 titles.
        {"wider", "ALL", 5, 0,
         QStringLiteral("Sheet More of %1 reaches column D, past column B, the last of the first sheet: 4 non-empty cells "
                        "right of column B were not imported")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        const QString fault = QString::fromLatin1(c.fault);
        const bool xls = fault.startsWith(QLatin1String("xls_"));
        const QString workbook = Path(fault + (xls ? QStringLiteral(".xls") : QStringLiteral(".xlsx")));
        if (xls) {
            QFile file(workbook);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(XlsWithMacroSheet());
        } else {
            ASSERT_EQ(RunPython(kWorkbookScript, {workbook, fault}), QString());
        }
        const QString table = QStringLiteral("w_") + fault;
        Exec(QStringLiteral("create table `%1` (id int, name varchar(20))").arg(table));
        const QString log = Path(fault + QStringLiteral(".log"));
        const TCall call = StartProgram(Logon() << QStringLiteral("session=") + Session(workbook, QString::fromLatin1(c.sheet), table)
                                                << QStringLiteral("logfile=") + log);
        EXPECT_EQ(call.ExitCode, c.exitCode) << call.Err.toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from `%1`").arg(table)), QStringList{QString::number(c.rows)});
        const QString warning = c.warning.contains(u"%1") ? c.warning.arg(workbook) : c.warning;
        ExpectOnce(QStringLiteral("standard error"), call.Err, warning);
        ExpectOnce(QStringLiteral("the run log"), ReadText(log), warning);
    }
}

// The server ends the program's session while it writes: the writer connects again and stores every
// row, and says so where the user looks.
TEST_F(CmdLineWarningsTest, AReconnectReachesTheRunLogAndStandardError)
{
    if (!testenv::pythonHasModule(QStringLiteral("openpyxl"))) GTEST_SKIP() << "python3-openpyxl is missing";
    constexpr int kRows = 20000;
    const QString workbook = Path(QStringLiteral("rows.xlsx"));
    ASSERT_EQ(RunPython(kWorkbookScript, {workbook, QStringLiteral("rows"), QString::number(kRows)}), QString());
    Exec(QStringLiteral("create table w_rows (id int primary key, name varchar(20))"));
    // Each row takes a moment, so the program's statements can be seen running and one ended.
    Exec(QStringLiteral("create trigger w_rows_slow before insert on w_rows for each row set @slow = sleep(0.0002)"));
    const QString log = Path(QStringLiteral("rows.log"));

    QProcess program;
    program.start(QStringLiteral(RONDELO_BINARY_DIR "/rondelo"),
                  Logon() << QStringLiteral("session=") + Session(workbook, QStringLiteral("Data"), QStringLiteral("w_rows"))
                          << QStringLiteral("logfile=") + log);
    ASSERT_TRUE(program.waitForStarted());
    // The program's session, once it is writing rows (the bulk load or the trigger it runs).
    bool killed = false;
    QElapsedTimer clock;
    clock.start();
    while (!killed && program.state() == QProcess::Running && clock.elapsed() < 120000) {
        const QStringList writers = Rows(QStringLiteral("select id from information_schema.processlist where db = '%1' "
                                                        "and id <> connection_id() and command = 'Query' and (info like 'load data%' "
                                                        "or info like 'insert%' or info like 'set @slow%') limit 1")
                                             .arg(Database()));
        if (!writers.isEmpty()) {
            Exec(QStringLiteral("kill connection %1").arg(writers.first()));
            killed = true;
        }
        QThread::msleep(5);
    }
    ASSERT_TRUE(program.waitForFinished(180000));
    ASSERT_TRUE(killed) << "the run ended before its session could be ended";
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("select count(*) from w_rows")), QStringList{QString::number(kRows)});
    const QString lost = QStringLiteral("TUniDBWriter: the connection to %1:%2 was lost, connecting again").arg(FServer->host).arg(FServer->port);
    const QString again = QStringLiteral("TUniDBWriter: connected to %1:%2 again after").arg(FServer->host).arg(FServer->port);
    for (const QString &text : {lost, again}) {
        ExpectOnce(QStringLiteral("standard error"), err, text);
        ExpectOnce(QStringLiteral("the run log"), ReadText(log), text);
    }
}

}  // namespace
