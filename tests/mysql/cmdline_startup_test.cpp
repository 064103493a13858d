// What a command-line run loads: no window, network or SSH library unless the run needs it, and
// it works without a display. The program is started as a shell would, with the loader's own
// report of every library it opens.
#include "CmdLineFixtures.h"

#include <QProcessEnvironment>

using namespace cmdlinetest;

namespace {

// Runs the program on one small import and judges which libraries it opened from the loader's
// trace, which arrives on standard error together with the program's own messages. The same
// workbook is imported from disk and, when the HTTP test server is there, from a URL. Each case
// starts from an empty table and no log, then checks the exit code, the stored rows, the log and
// finally the library names in the trace.
class CmdLineStartupTest : public CmdLineTest {
protected:
    // Runs the program with no display at all and the loader's file report on standard error.
    static TCall StartWithoutDisplay(const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A platform set here, such as offscreen, would let a run that needs a window pass without
        // a display.
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // The glibc loader then also reports libraries opened later with dlopen, so a plugin
        // loaded in mid-run shows up too.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        return cmdlinetest::StartProgram(arguments, environment);
    }
};

TEST_F(CmdLineStartupTest, ARunLoadsTheNetworkLibraryOnlyToDownloadAndNeverTheWindowsOrSsh)
{
    const std::optional<testenv::HttpServer> http = testenv::http();
    Exec(QStringLiteral("create table t (item varchar(20))"));
    const QString workbook = QStringLiteral(RONDELO_TEST_DATA "/spreadsheet/xlsx/ssconvert.xlsx");
    // SourceFile is left to each case, as the two differ only in where the workbook comes from.
    const QStringList common = {QStringLiteral("ConvertType=ExcelToTable"), QStringLiteral("SourceType=Excel"),
                                QStringLiteral("DestType=Table"), QStringLiteral("Columns=1"),
                                QStringLiteral("SelectedColumnNames=Item"), QStringLiteral("MapColumns=1"),
                                QStringLiteral("Sheet=in.csv"), QStringLiteral("Header=-1"),
                                QStringLiteral("DestSchema=") + Database(), QStringLiteral("DestTable=t"),
                                QStringLiteral("LoadType=0"), QStringLiteral("DestFields=item*varchar(20)**"),
                                QStringLiteral("ErrorsToAllow=0")};
    // Matched as parts of the trace's text, so libQt6Gui also finds libQt6Gui.so.6, while
    // libssh.so does not match libssh2.so.
    const QStringList never = {QStringLiteral("libQt6Widgets"), QStringLiteral("libQt6Gui"), QStringLiteral("rondelo_windowed"),
                               QStringLiteral("libssh.so")};
    // Qt Network brings Kerberos with it.
    const QStringList network = {QStringLiteral("rondelo_download.so"), QStringLiteral("libQt6Network"),
                                 QStringLiteral("libgssapi")};

    struct Case {
        const char *name;
        QStringList source;
        bool downloads;
    };
    QList<Case> cases = {{"a workbook on disk", {QStringLiteral("SourceFile=") + workbook}, false}};
    // Without the server a local run checks the disk case alone; under CI, FAIL leaves the test
    // before any case runs.
    if (http)
        cases.append({"a workbook from a URL",
                      {QStringLiteral("SourceFile=") + Path(QStringLiteral("downloaded.xlsx")),
                       QStringLiteral("SourceUrl=http://127.0.0.1:%1/data/spreadsheet/xlsx/ssconvert.xlsx").arg(http->httpPort)},
                      true});
    else if (testenv::underCi())
        FAIL() << "the HTTP test server is missing";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the table and the import appends: with the first case's rows left in,
        // the second would count 4, not 2.
        Exec(QStringLiteral("delete from t"));
        const QString session = Path(QStringLiteral("run.xlf"));
        WriteText(session, SessionText(common + c.source));
        const QString log = Path(QStringLiteral("run.log"));
        QFile::remove(log);
        const TCall call = StartWithoutDisplay(Logon() << QStringLiteral("session=") + session << QStringLiteral("logfile=") + log);
        // The trace is long, so a failure shows only its last 2000 characters.
        EXPECT_EQ(call.ExitCode, 0) << call.Err.right(2000).toStdString();
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from t where item in ('Birnen', 'Kirschen')")), QStringList{"2"});
        const QString written = ReadText(log);
        EXPECT_TRUE(written.contains(QStringLiteral("End Convert"))) << written.toStdString();
        EXPECT_EQ(written.contains(QStringLiteral("[info]\tEnd download")), c.downloads) << written.toStdString();
        for (const QString &library : never)
            EXPECT_FALSE(call.Err.contains(library)) << library.toStdString() << " was loaded";
        // Checked both ways: finding these in the download case also proves that the trace was
        // captured, without which the absence checks would pass on empty text.
        for (const QString &library : network)
            EXPECT_EQ(call.Err.contains(library), c.downloads) << library.toStdString();
    }
}

}  // namespace
