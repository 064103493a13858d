// The file, folder and N-to-N destination pages, the source data grid and the file viewer: what a
// user sees on the controls and what reaches the models.
#include "UiTestSupport.h"
#include "frame/SessionFixtures.h"

#include "frame/UConvertApp.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestFileOptions.h"
#include "frame/UDestFolderOptions.h"
#include "frame/UFileDestOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/UFileWriter.h"
#include "frame/UFolderContainOptions.h"
#include "frame/UNItemDestSetOptions.h"
#include "frame/UNToNItemMapOptions.h"
#include "frame/base/USystemUtil.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UDestFileController.h"
#include "ui/UDestFileUIPackage.h"
#include "ui/UDestFolderController.h"
#include "ui/UDestFolderUIPackage.h"
#include "ui/UFileDestController.h"
#include "ui/UFileDestUIPackage.h"
#include "ui/UFileExportController.h"
#include "ui/UFileNameEdit.h"
#include "ui/UFileViewerForm.h"
#include "ui/UFolderContainController.h"
#include "ui/UFolderContainUIPackage.h"
#include "ui/UGridPreviewController.h"
#include "ui/UItemMapUIPackage.h"
#include "ui/UNItemConvertExecuteUIPackage.h"
#include "ui/UNItemDestSetController.h"
#include "ui/UNItemDestSetUIPackage.h"
#include "ui/UNToNItemMapController.h"
#include "ui/UShowDataSourceController.h"
#include "ui/UShowDataSourceUIPackage.h"
#include "ui/USourceDataGridMapper.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>

using uitest::TMessageCatcher;
using namespace sessionfixtures;

namespace {

// The least a file destination needs to have a model. Its extension is the one the folder
// destination adds to an item's name, as in batch2/orders.csv further down.
class TTestExportOptions : public TFileExportOptions {
public:
    QString GetFileExt() override { return QStringLiteral("csv"); }
    void PrepareWriter() override { FWriter = std::make_unique<TFileWriter>(); }
    void FinishWriter() override {}
};

// Export settings of a test format: it remembers what it was told and can announce a file type.
class TTestExportController : public TFileExportController {
public:
    void OnDestFileChanged(const QString &destFile) override { DestFiles << destFile; }
    void OnSourceChanged(const QString &destFile, TSourceOptions *) override { SourceChanges << destFile; }
    QString GetFileType() override { return FileType; }
    // Lets a test play the part of a user who changed an export setting, without any export
    // controls on the page.
    void Announce() { Changed(nullptr); }

    // Empty means that a change names no file type, so the destination only saves and passes the
    // change on. With a type set, the destination file is renamed to that type.
    QString FileType;
    QStringList DestFiles;
    QStringList SourceChanges;
};

// Has no behaviour of its own. It has to exist as a registered class because the factory finds the
// export part of a type by class name.
class TTestExportUIPackage : public TPartUIPackage {
};

// A source page of the test kind: it only counts what it is asked.
class TTestSourceController : public TSourceController {
public:
    void SetDataFile(const QString &fileName) override { DataFiles << fileName; }
    void Announce() { Changed(nullptr); }
    QStringList DataFiles;
};

// Adds nothing to its base; the factory test recognises the inner package of a show-data source by
// this type.
class TTestSourceUIPackage : public TSourceUIPackage {
};

// Names the file, folder and show-data classes for test types, as a convert type would.
class TFamiliesFactory : public TTestSessionFactory {
public:
    // Two kinds of types are set up. Csv2 is a destination that works for a single file and for a
    // folder. Shown is a source whose show-data part wraps a second part, and that inner part is
    // looked up under the type name with "_Origin" added.
    TFamiliesFactory()
    {
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("DestUIPackage"), QStringLiteral("FileDestUIPackage"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("DestController"), QStringLiteral("FileDestController"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("FileExportUIPackage"),
                          QStringLiteral("TestExportUIPackage"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("FileExportController"),
                          QStringLiteral("TestExportController"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("DestSetContainUIPackage"),
                          QStringLiteral("FolderContainUIPackage"));
        RegisterDestClass(QStringLiteral("Csv2"), QStringLiteral("DestSetContainController"),
                          QStringLiteral("FolderContainController"));
        RegisterSourceClass(QStringLiteral("Shown"), QStringLiteral("SourceUIPackage"),
                            QStringLiteral("ShowDataSourceUIPackage"));
        RegisterSourceClass(QStringLiteral("Shown"), QStringLiteral("SourceController"),
                            QStringLiteral("ShowDataSourceController"));
        RegisterSourceClass(QStringLiteral("Shown_Origin"), QStringLiteral("SourceUIPackage"),
                            QStringLiteral("TestSourceUIPackage"));
        RegisterSourceClass(QStringLiteral("Shown_Origin"), QStringLiteral("SourceController"),
                            QStringLiteral("TestSourceController"));
        // The table above holds names as text, without the leading T of the class. Registering the
        // classes is what lets such a name be turned into an object.
        TRttiUtil::RegisterClassType<TTestExportUIPackage>();
        TRttiUtil::RegisterClassType<TTestExportController>();
        TRttiUtil::RegisterClassType<TTestSourceUIPackage>();
        TRttiUtil::RegisterClassType<TTestSourceController>();
    }
};

// A page holding the controls of the file and folder parts.
class TFilePage : public QWidget {
public:
    // The parts find their controls by object name, so these names must match the ones they look
    // for. All controls are children of the page and are deleted with it.
    explicit TFilePage(bool withFileEdit = true)
    {
        setObjectName(QStringLiteral("frmFilePage"));
        if (withFileEdit) {
            File = new TFileNameEdit(this);
            File->setObjectName(QStringLiteral("edtDataFile"));
        }
        Folder = new TFileNameEdit(this);
        Folder->setObjectName(QStringLiteral("edtDataFolder"));
        Encoding = new QComboBox(this);
        Encoding->setObjectName(QStringLiteral("cbbEncoding"));
        // Holds every encoding the tests below load or choose, since a combo box that cannot be
        // edited shows only texts from its list.
        Encoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF-8"), QStringLiteral("Unicode")});
        Grid = new QTableWidget(this);
        Grid->setObjectName(QStringLiteral("grdTables"));
        for (const char *name : {"btnSelectAll", "btnSelectNone"})
            (new QPushButton(this))->setObjectName(QLatin1String(name));
    }

    // Stays null on a page built without the file edit.
    TFileNameEdit *File = nullptr;
    TFileNameEdit *Folder = nullptr;
    QComboBox *Encoding = nullptr;
    QTableWidget *Grid = nullptr;
};

class FamiliesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterWizardClasses();
        // The global points to a member of the fixture, so TearDown has to clear it before the
        // fixture goes away.
        GSessionObjectFactory = &Factory;
    }
    void TearDown() override
    {
        GSessionObjectFactory = nullptr;
        // The viewer and opener hooks are static and hold lambdas that refer to locals of a test,
        // so they are cleared even when a test ended early.
        TFileDestController::FileViewer = nullptr;
        TFileDestController::ShellOpener = nullptr;
    }
    QString Path(const QString &name) const { return Dir.filePath(name); }

    TFamiliesFactory Factory;
    QTemporaryDir Dir;
};

// A file destination of the test format, installed on a page and bound to its model.
struct TFileDestPart {
    explicit TFileDestPart(const QString &destType = QStringLiteral("Csv2"), bool withFileEdit = true)
        : Page(withFileEdit), Package(destType), Controller(destType),
          Options(destType, std::make_unique<TTestExportOptions>())
    {
        // The order counts: the package first finds the controls on the page, the controller then
        // gets its model, and Init joins the two.
        Package.Install(&Page);
        Controller.SetModel(&Options);
        Controller.Init(&Package);
    }
    // The cast holds because the factory names TTestExportController for the type Csv2, which is
    // the type used with this struct.
    TTestExportController &Export() { return *static_cast<TTestExportController *>(Controller.ExportController()); }

    TFilePage Page;
    TFileDestUIPackage Package;
    TFileDestController Controller;
    TFileDestOptions Options;
};

// Type names are matched without regard to case. A type that is not known, such as JSON, gives its
// own name in lower case as the extension and no filter. Filters are pairs of text and pattern
// split by a bar, and DialogFilter keeps the text part that Qt's dialogs expect.
TEST(FileTypes, EachTypeGivesItsExtensionAndFilter)
{
    const struct {
        const char *type;
        const char *ext;
        const char *filter;
    } cases[] = {
        {"txt", "txt", "Text file (*.txt)|*.txt"},
        {"CSV", "csv", "CSV file (*.csv)|*.csv"},
        {"tsv", "tsv", "TSV file (*.tsv)|*.tsv"},
        {"Sql", "sql", "Sql file (*.sql)|*.sql"},
        {"XLS (Excel)", "xls", "Excel file (*.xls)|*.xls"},
        {"xlsx (excel 2007)", "xlsx", "Excel 2007 file (*.xlsx)|*.xlsx"},
        {"html", "html", "Html file (*.html)|*.html"},
        {"xml", "xml", "Xml file (*.xml)|*.xml"},
        {"SQL Loader File", "ctl", "Control file (*.ctl)|*.ctl"},
        {"JSON", "json", ""},
    };
    for (const auto &c : cases) {
        const TFileTypeInfo info = TDestFileView::FileTypeInfo(QString::fromUtf8(c.type));
        EXPECT_EQ(info.DefaultExt, QString::fromUtf8(c.ext)) << c.type;
        EXPECT_EQ(info.Filter, QString::fromUtf8(c.filter)) << c.type;
    }
    EXPECT_EQ(TDestFileView::DialogFilter(QStringLiteral("Text file (*.txt)|*.txt")), QStringLiteral("Text file (*.txt)"));
}

TEST_F(FamiliesTest, FileEditFollowsTheFileType)
{
    TFileDestPart part;
    TFileNameEdit *edit = part.Page.File;
    // Starts with a filter that no type gives, so the first step shows that the filter was really
    // replaced.
    edit->SetFilter(QStringLiteral("Anything (*)"));
    edit->SetFileName(QStringLiteral("/out/orders.txt"));
    const struct {
        const char *type;
        const char *file;
        const char *filter;
    } steps[] = {
        {"sql loader file", "/out/orders.ctl", "Control file (*.ctl)"},
        {"xlsx (excel 2007)", "/out/orders.xlsx", "Excel 2007 file (*.xlsx)"},
        {"Parquet", "/out/orders.parquet", "Excel 2007 file (*.xlsx)"},  // an unknown type keeps the filter
    };
    for (const auto &s : steps) {
        part.Controller.FileController()->SetFileType(QString::fromUtf8(s.type));
        EXPECT_EQ(edit->FileName(), QString::fromUtf8(s.file)) << s.type;
        EXPECT_EQ(edit->Filter(), QString::fromUtf8(s.filter)) << s.type;
    }
    // The change reached the model and the export settings.
    EXPECT_EQ(part.Options.GetDestFile(), QStringLiteral("/out/orders.parquet"));
    EXPECT_EQ(part.Export().DestFiles.last(), QStringLiteral("/out/orders.parquet"));

    // A name without extension keeps having none.
    edit->SetFileName(QStringLiteral("/out/plain"));
    part.Controller.FileController()->SetFileType(QStringLiteral("csv"));
    EXPECT_EQ(edit->FileName(), QStringLiteral("/out/plain"));
}

TEST_F(FamiliesTest, FileNameFromSourceIsCleanedAndKeepsTheFolder)
{
    TFileDestPart part;
    // A new page names its file "query" in the documents folder.
    EXPECT_EQ(part.Page.File->FileName(), GetDocumentsFolder() + QStringLiteral("/query"));
    part.Controller.FileController()->SetFileType(QStringLiteral("csv"));
    // Characters that file names cannot hold become underscores, a run of them becomes one, those
    // at the ends are dropped, and the rest turns to lower case. So the bar and the quote before
    // "final" give a single underscore, and the closing quote gives none.
    const struct {
        const char *current;
        const char *name;
        const char *expected;
    } cases[] = {
        {"/data/out/old.csv", "My*Orders\\2024/Q1|\"final\"", "/data/out/my_orders_2024_q1_final.csv"},
        {"", "Report", "$DOCS/report.csv"},
        {"bare.csv", "Report", "$DOCS/report.csv"},
    };
    for (const auto &c : cases) {
        part.Page.File->SetFileName(QString::fromUtf8(c.current));
        part.Controller.FileController()->SetFileNameFromSource(QString::fromUtf8(c.name));
        QString expected = QString::fromUtf8(c.expected);
        // The documents folder differs between machines, so the table holds a mark that is filled
        // in here.
        expected.replace(QStringLiteral("$DOCS"), GetDocumentsFolder());
        EXPECT_EQ(part.Page.File->FileName(), expected) << c.name;
    }
}

TEST_F(FamiliesTest, FileValidationRefusesMissingAndUncreatableNames)
{
    TMessageCatcher catcher;
    WriteFile(Path(QStringLiteral("exists.csv")), "kept\n");
    // A plain file used as if it were a folder: afile/x.csv below cannot be created because afile
    // cannot hold files. The temporary folder itself is the other name that cannot be opened for
    // writing.
    WriteFile(Path(QStringLiteral("afile")), "x");
    const struct {
        QString file;
        bool valid;
        // Only the start is compared, because the reason after the colon is a text from the
        // system.
        QString message;  // the start of it
    } cases[] = {
        {QString(), false, QStringLiteral("Please input data file name.")},
        {Path(QStringLiteral("exists.csv")), true, QString()},
        {Path(QStringLiteral("new.csv")), true, QString()},
        {Path(QStringLiteral("afile/x.csv")), false,
         QStringLiteral("Can not create data file \"%1\" : ").arg(Path(QStringLiteral("afile/x.csv")))},
        {Dir.path(), false, QStringLiteral("Can not create data file \"%1\" : ").arg(Dir.path())},
    };
    for (const auto &c : cases) {
        TFileDestPart part;
        part.Page.show();
        // Puts the focus somewhere else first, so that finding it on the file edit afterwards
        // shows that Validate moved it there.
        part.Page.Encoding->setFocus();
        part.Page.File->SetFileName(c.file);
        catcher.Messages.clear();
        EXPECT_EQ(part.Controller.Validate(), c.valid) << c.file.toStdString();
        if (c.valid) {
            EXPECT_TRUE(catcher.Messages.isEmpty()) << c.file.toStdString();
            continue;
        }
        // Exactly one message for a refusal. As an ASSERT it also guards the accesses to the first
        // message below.
        ASSERT_EQ(catcher.Messages.size(), 1) << c.file.toStdString();
        EXPECT_TRUE(catcher.Messages[0].startsWith(c.message)) << catcher.Messages[0].toStdString();
        if (c.message.startsWith(QStringLiteral("Can not"))) {
            EXPECT_GT(catcher.Messages[0].size(), c.message.size()) << "the reason follows";
        }
        EXPECT_EQ(part.Page.focusWidget(), part.Page.File) << c.file.toStdString();
    }
    // The check neither changes an existing file nor leaves a new one behind.
    EXPECT_EQ(ReadFile(Path(QStringLiteral("exists.csv"))), QByteArray("kept\n"));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("new.csv"))));

    // Without a file edit there is nothing to check.
    TFileDestPart noEdit(QStringLiteral("Csv2"), false);
    EXPECT_TRUE(noEdit.Controller.Validate());
}

TEST_F(FamiliesTest, FileAndEncodingRoundTripThroughThePage)
{
    TFileDestPart part;
    part.Options.SetDestFile(Path(QStringLiteral("loaded.csv")));
    part.Options.SetEncoding(QStringLiteral("Unicode"));
    // Copies from the model to the page. The steps after it go the other way, from the page to the
    // model and on to the export part.
    part.Controller.LoadSessionOptions();
    EXPECT_EQ(part.Page.File->FileName(), Path(QStringLiteral("loaded.csv")));
    EXPECT_EQ(part.Page.Encoding->currentText(), QStringLiteral("Unicode"));

    QStringList notices;
    // Attached after loading, so that the count starts with the user's first change.
    part.Controller.OnChange = [&](QObject *) { notices << QStringLiteral("changed"); };
    uitest::Choose(part.Page.Encoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(part.Options.GetEncoding(), QStringLiteral("UTF-8"));
    EXPECT_EQ(notices.size(), 1);
    part.Page.File->SetFileName(Path(QStringLiteral("typed.csv")));
    EXPECT_EQ(part.Options.GetDestFile(), Path(QStringLiteral("typed.csv")));
    EXPECT_EQ(part.Export().DestFiles.last(), Path(QStringLiteral("typed.csv")));

    // An export change that names a file type renames the file; any other is saved and passed on.
    part.Export().FileType = QStringLiteral("xml");
    // With a type named, the announcement takes the same path as a chosen file type: typed.csv
    // becomes typed.xml in the model.
    part.Export().Announce();
    EXPECT_EQ(part.Options.GetDestFile(), Path(QStringLiteral("typed.xml")));
    part.Export().FileType.clear();
    // The rename above may have added notices of its own, so the count is taken afresh and only
    // the difference is checked.
    const int before = notices.size();
    part.Export().Announce();
    EXPECT_EQ(notices.size(), before + 1);
}

TEST_F(FamiliesTest, DestinationEqualToTheSourceFileGetsSuffixOne)
{
    const QString sourceFolder = Path(QStringLiteral("src"));
    // Only the folder is made. The file orders.csv is never written, so the suffix must come from
    // comparing the two names and not from finding a file on disk.
    QDir().mkpath(sourceFolder);
    // The folder comes from the file now on the page and the name from the source. In the source's
    // own folder that would be src/orders.csv again, so it becomes orders_1.csv; in another folder
    // the plain name stands.
    const struct {
        QString destFolder;
        bool inSet;
        QString expected;
    } cases[] = {
        {sourceFolder, false, sourceFolder + QStringLiteral("/orders_1.csv")},
        {Path(QStringLiteral("elsewhere")), false, Path(QStringLiteral("elsewhere/orders.csv"))},
        {Path(QStringLiteral("elsewhere")), true, Path(QStringLiteral("elsewhere/sheet a.csv"))},
    };
    for (const auto &c : cases) {
        TFileDestPart part;
        part.Controller.FileController()->SetFileType(QStringLiteral("csv"));
        part.Page.File->SetFileName(c.destFolder + QStringLiteral("/previous.csv"));
        TCommaTextSourceOptions source;
        source.SourceFile = sourceFolder + QStringLiteral("/orders.csv");
        source.SourceName = QStringLiteral("orders");
        source.ItemName = QStringLiteral("Sheet A");
        // As part of a set, the destination takes the item's name and not the source's, so "Sheet
        // A" gives "sheet a.csv". Case is lowered, but the blank stays.
        part.Options.InSet = c.inSet;
        part.Controller.SetSourceOptions(&source);
        part.Controller.OnSourceChanged();
        EXPECT_EQ(part.Options.GetDestFile(), c.expected);
        // The export part is told the new name, not previous.csv, so the destination must be
        // settled before the change is passed on.
        EXPECT_EQ(part.Export().SourceChanges.last(), c.expected);
    }
}

TEST_F(FamiliesTest, DestinationDataOpensInTheViewerOrTheDesktop)
{
    // Only the exact names "Excel" and "Html" go to the desktop. The comparison respects case, so
    // "html" opens in the viewer.
    const struct {
        const char *type;
        bool viewer;
    } cases[] = {{"Csv2", true}, {"Excel", false}, {"Html", false}, {"html", true}};
    for (const auto &c : cases) {
        QStringList viewed, opened;
        // Both hooks are recorded in every case, so a file that opened twice or not at all would
        // show as well.
        TFileDestController::FileViewer = [&](const QString &file) { viewed << file; };
        TFileDestController::ShellOpener = [&](const QString &file) { opened << file; };
        // The export controller is handed in directly, because the factory of these tests does not
        // name one for Excel or Html. ViewDestData needs only the model, so no page is installed.
        TFileDestController controller(QString::fromUtf8(c.type), std::make_unique<TTestExportController>());
        TFileDestOptions options(QString::fromUtf8(c.type), std::make_unique<TTestExportOptions>());
        options.SetDestFile(QStringLiteral("/out/a.file"));
        controller.SetModel(&options);
        controller.ViewDestData();
        EXPECT_EQ(viewed.size(), c.viewer ? 1 : 0) << c.type;
        EXPECT_EQ(opened.size(), c.viewer ? 0 : 1) << c.type;
    }
}

TEST_F(FamiliesTest, FolderPageShowsTheDefaultFolderAndRoundTripsItsKeys)
{
    // Removed first, so that finding the folder afterwards shows that setting up the page creates
    // it.
    QDir(TDestFolderOptions::DefaultFolder()).removeRecursively();
    TFilePage page;
    TFolderContainUIPackage package(QStringLiteral("Csv2"));
    package.Install(&page);
    TFolderContainController controller(QStringLiteral("Csv2"));
    TFolderContainOptions options(QStringLiteral("Csv2"), std::make_unique<TTestExportOptions>());
    controller.SetModel(&options);
    controller.Init(&package);
    EXPECT_EQ(page.Folder->FileName(), TDestFolderOptions::DefaultFolder());
    EXPECT_TRUE(QFileInfo(TDestFolderOptions::DefaultFolder()).isDir());

    // Written straight into the model, where the page does not see it until LoadSessionOptions
    // copies it over.
    options.GetFolderOptions()->DestFolder = Path(QStringLiteral("exports"));
    options.GetFolderOptions()->Encoding = QStringLiteral("UTF-8");
    controller.LoadSessionOptions();
    EXPECT_EQ(page.Folder->FileName(), Path(QStringLiteral("exports")));
    EXPECT_EQ(page.Encoding->currentText(), QStringLiteral("UTF-8"));

    int notices = 0;
    controller.OnChange = [&](QObject *) { ++notices; };
    page.Folder->SetFileName(Path(QStringLiteral("other")));
    uitest::Choose(page.Encoding, QStringLiteral("Unicode"));
    // One notice for the folder and one for the encoding. Loading is not counted, since the
    // handler was attached after it.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(options.GetFolder(), Path(QStringLiteral("other")));
    EXPECT_EQ(options.GetFolderOptions()->Encoding, QStringLiteral("Unicode"));
}

TEST_F(FamiliesTest, DestinationSetEditsTheFolderAndShowsTheItemsFile)
{
    TFilePage page;
    TNItemDestSetUIPackage package(QStringLiteral("Csv2"));
    package.Install(&page);
    TNItemDestSetController controller(QStringLiteral("Csv2"));
    // The set holds two models: a file destination for the single item and a folder destination as
    // the container. Only the container is edited on this page.
    TNItemDestSetOptions options(
        QStringLiteral("Csv2"), std::make_unique<TFileDestOptions>(QStringLiteral("Csv2"), std::make_unique<TTestExportOptions>()),
        std::make_unique<TFolderContainOptions>(QStringLiteral("Csv2"), std::make_unique<TTestExportOptions>()));
    controller.SetModel(&options);
    controller.Init(&package);
    EXPECT_NE(dynamic_cast<TFolderContainController *>(controller.ContainerController()), nullptr);
    EXPECT_EQ(controller.SubControllers().size(), 1) << "the item's controller only shows data";

    auto *container = static_cast<TFolderContainOptions *>(options.GetContainer());
    container->GetFolderOptions()->DestFolder = Path(QStringLiteral("batch"));
    controller.LoadSessionOptions();
    EXPECT_EQ(page.Folder->FileName(), Path(QStringLiteral("batch")));
    page.Folder->SetFileName(Path(QStringLiteral("batch2")));
    // The folder edit's text has to be in the model before the item is picked below, since the
    // item's file is placed in that folder.
    controller.SaveSessionOptions();
    EXPECT_EQ(container->GetFolder(), Path(QStringLiteral("batch2")));

    // The item's file is put together from the saved folder, the item name and the export
    // extension, which gives batch2/orders.csv. The viewer hook only records the path, so no such
    // file has to exist.
    options.SelectItem(QStringLiteral("orders"));
    QStringList viewed;
    TFileDestController::FileViewer = [&](const QString &file) { viewed << file; };
    controller.ViewDestData();
    EXPECT_EQ(viewed, QStringList{Path(QStringLiteral("batch2/orders.csv"))});
}

TEST_F(FamiliesTest, FactoryMakesTheSpecialNamesAndRefusesTheMissingParts)
{
    EXPECT_NE(dynamic_cast<TFileDestUIPackage *>(TConvertSessionUIFactory::NewDestUIPackage(QStringLiteral("Csv2")).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TFileDestController *>(TConvertSessionUIFactory::NewDestController(QStringLiteral("Csv2")).get()),
              nullptr);
    auto source = TConvertSessionUIFactory::NewSourceUIPackage(QStringLiteral("Shown"));
    auto *shown = dynamic_cast<TShowDataSourceUIPackage *>(source.get());
    ASSERT_NE(shown, nullptr);
    // The outer package comes from the entry for Shown and the inner one from the entry for
    // Shown_Origin.
    EXPECT_NE(dynamic_cast<TTestSourceUIPackage *>(shown->Inner()), nullptr);
    // The convert type's name carries both sides: a set of Test on the left and a set of Csv2 on
    // the right, which makes it an N-to-N conversion. The destination area is then a set package
    // around the folder package that the factory names for Csv2.
    auto options = TConvertTypeOptions::CreateFromConvertType(QStringLiteral("TestSetToCsv2Set"));
    ASSERT_TRUE(options->IsNToN());
    auto area = TConvertSessionUIFactory::NewDestAreaUIPackage(*options);
    auto *destSet = dynamic_cast<TNItemDestSetUIPackage *>(area.get());
    ASSERT_NE(destSet, nullptr);
    EXPECT_NE(dynamic_cast<TFolderContainUIPackage *>(destSet->Container()), nullptr);
    EXPECT_NE(dynamic_cast<TItemMapUIPackage *>(TConvertSessionUIFactory::NewItemMapUIPackage(*options).get()), nullptr);

    // Both messages are compared in full, so a change to the wording, or to the type and class
    // names placed in it, has to be repeated here.
    const struct {
        std::function<void()> make;
        const char *message;
    } cases[] = {
        {[&] { TConvertSessionUIFactory::NewItemMapController(*options); },
         "TConvertSessionObjectFactory.NewItemMapListController Error SourceType: TestSet, this program has no "
         "item map part of any type"},
        {[&] { TConvertSessionUIFactory::NewFileExportController(QStringLiteral("Table")); },
         "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: "
         "Table/FileExportController"},
    };
    for (const auto &c : cases) {
        try {
            c.make();
            // Only records a failure and goes on, so the second case still runs when the first one
            // raises nothing.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
    }
}

// A plain source whose names and sample a test sets directly.
class TSampleSource : public TSourceOptions {
public:
    // No reader is given, so a grid filled from this source can only show the names and sample
    // rows that a test has set.
    std::unique_ptr<TDataReader> CreateDataReader() override { return nullptr; }
    void ConfigDataReader() override {}
    QString GetSourceDescription() override { return {}; }
    QString GetSourceName() override { return {}; }
    void SetSource(const QString &) override {}
    void SetParam(const QString &, const QString &) override {}
    QString GetParam(const QString &) override { return {}; }
    void AfterLoad() override {}
};

TEST(SourceDataGrid, HeaderRowNumbersAndWidths)
{
    QTableWidget grid;
    grid.horizontalHeader()->setMinimumSectionSize(1);  // widths as set, not the style's minimum
    TSampleSource source;
    TSourceDataGridMapper mapper;
    mapper.SetGrid(&grid);
    mapper.SetSourceOptions(&source);
    // With neither names nor rows the grid still gets two columns and two rows, so the page never
    // shows an empty frame.
    mapper.Fill();
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.rowCount(), 2);

    const QString wide(100, QLatin1Char('w'));
    source.OriginNames = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note")};
    source.SampleRows = {{QStringLiteral("1"), QStringLiteral("Ann"), wide},
                         {QStringLiteral("2"), QStringLiteral("Bartholomew"), QStringLiteral("x")}};
    // Row 0 holds the headers and column 0 the row numbers, so three names make four columns and
    // two sample rows make three rows. The header "name" is therefore found at row 0, column 2.
    mapper.Fill();
    EXPECT_EQ(grid.columnCount(), 4);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("name"));
    EXPECT_EQ(grid.item(1, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid.item(2, 0)->text(), QStringLiteral("2"));
    EXPECT_EQ(grid.item(2, 2)->text(), QStringLiteral("Bartholomew"));
    // Widths as the grid's font draws the texts: every header and value fits its column between the
    // margins an item view keeps on both sides of a cell's text, and no fitted column is wider than
    // its longest text needs (a few pixels for grid lines aside).
    const QFontMetrics metrics(grid.font());
    // One margin on each side, each made of the style's focus margin and one more pixel.
    const int textMargins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    constexpr int kSlack = 8;
    // The column with the 100-character note is left out, because its width follows the limit and
    // not its longest text.
    const struct {
        int column;
        QStringList texts;  // the header first, then the column's values
    } fitted[] = {{1, {QStringLiteral("id"), QStringLiteral("1"), QStringLiteral("2")}},
                  {2, {QStringLiteral("name"), QStringLiteral("Ann"), QStringLiteral("Bartholomew")}}};
    for (const auto &column : fitted) {
        int longest = 0;
        for (const QString &text : column.texts) {
            const int needed = metrics.horizontalAdvance(text) + textMargins;
            longest = std::max(longest, needed);
            EXPECT_GE(grid.columnWidth(column.column), needed) << "\"" << text.toStdString() << "\" is cut";
        }
        // The loop above gives the lower bound and this gives the upper one. Together they hold
        // the width to within the slack of the longest text.
        EXPECT_LE(grid.columnWidth(column.column), longest + kSlack) << "column " << column.column << " is wider than its texts";
    }
    EXPECT_LT(grid.columnWidth(1), grid.columnWidth(2)) << "a column grows to its longest value, not to another column's";
    // The 100-character note pushed its column past the limit, so the next value set it back; its
    // header still fits.
    EXPECT_EQ(grid.columnWidth(3), TGridPreviewController::MaxFitWidth);
    EXPECT_GE(grid.columnWidth(3), metrics.horizontalAdvance(QStringLiteral("note")) + textMargins);
}

TEST_F(FamiliesTest, ShowDataSourceRefreshesTheGridBeforePassingTheChangeOn)
{
    QWidget page;
    page.setObjectName(QStringLiteral("frmSource"));
    auto *grid = new QTableWidget(&page);
    grid->setObjectName(QStringLiteral("grdData"));
    auto package = TConvertSessionUIFactory::NewSourceUIPackage(QStringLiteral("Shown"));
    package->Install(&page);
    auto controller = TConvertSessionUIFactory::NewSourceController(QStringLiteral("Shown"));
    auto *shown = dynamic_cast<TShowDataSourceController *>(controller.get());
    ASSERT_NE(shown, nullptr);
    TSampleSource source;
    shown->SetModel(&source);
    shown->Init(package.get());
    QStringList seen;
    // The handler reads the grid at the moment the notice arrives. It can find "city" there only
    // if the grid was filled before the change was passed on; the other order would give an old
    // cell.
    shown->OnChange = [&](QObject *) { seen << grid->item(0, 1)->text(); };
    source.OriginNames = {QStringLiteral("city")};
    source.SampleRows = {{QStringLiteral("Oslo")}};
    // The change starts in the inner controller, as an edit on the wrapped source page would, and
    // reaches the handler through the outer one.
    static_cast<TTestSourceController *>(shown->InnerController())->Announce();
    EXPECT_EQ(seen, QStringList{QStringLiteral("city")});
    // The outer controller has no use for the file itself and must hand it to the inner one.
    shown->SetDataFile(QStringLiteral("/in/a.xlsx"));
    EXPECT_EQ(static_cast<TTestSourceController *>(shown->InnerController())->DataFiles,
              QStringList{QStringLiteral("/in/a.xlsx")});
}

// The item-map parts this program has none of: plain ones that record what reaches them.
class TRecordingGrid : public TItemMapGridController {
public:
    // The prefix tells in the list which part was called, and the list keeps the order of the
    // calls.
    void OnSourceSetChanged() override { Calls << QStringLiteral("grid:source"); }
    void AfterRun() override { Calls << QStringLiteral("grid:run"); }
    QStringList Calls;
};

TEST_F(FamiliesTest, ItemMapControllerFillsTheGridAndConfiguresItsColumns)
{
    TFilePage page;
    TItemMapUIPackage package;
    package.Install(&page);
    auto grid = std::make_unique<TRecordingGrid>();
    // Kept because ownership moves into the controller on the next line. It stays valid as long as
    // the controller lives.
    TRecordingGrid *gridPart = grid.get();
    TNToNItemMapController controller(std::make_unique<TItemMapListController>(), std::move(grid),
                                      std::make_unique<TItemMapDestController>());
    // The options cannot be built without their list and destination parts: null pointers raise at
    // once instead of failing at first use.
    EXPECT_THROW(TNToNItemMapOptions map(std::unique_ptr<TItemMapListOptions>{}, std::unique_ptr<TItemMapDestOptions>{}),
                 Exception);
    controller.Init(&package);
    // Init has to set these positions before rows are filled or results written. Column 0 is not
    // among them, as it holds the check mark of each item.
    EXPECT_EQ(package.ColumnConfig.NameColumn, 1);
    EXPECT_EQ(package.ColumnConfig.ResultColumn, 4);
    EXPECT_EQ(package.ColumnConfig.RowsColumn, 5);
    EXPECT_EQ(package.ColumnConfig.DestColumn, 2);

    // Each file becomes one row with its name in column 1, and a new row starts out checked. This
    // call goes to the list part alone and leaves no entry in the recording grid.
    controller.ListController()->FillGrid({QStringLiteral("/in/a.txt"), QStringLiteral("/in/b.txt")});
    ASSERT_EQ(page.Grid->rowCount(), 2);
    EXPECT_EQ(page.Grid->item(1, 1)->text(), QStringLiteral("/in/b.txt"));
    EXPECT_EQ(page.Grid->item(0, 0)->checkState(), Qt::Checked);
    controller.OnSourceSetChanged();  // no source set: an empty list
    EXPECT_EQ(page.Grid->rowCount(), 0);
    controller.AfterRun();
    EXPECT_EQ(gridPart->Calls, (QStringList{QStringLiteral("grid:source"), QStringLiteral("grid:run")}));
}

TEST(NItemExecutePackage, ItemProgressGoesToTheGridWhenThePageHasOne)
{
    // The grid is used whenever the page has one, even next to a batch bar as in the third case.
    // Without either, installing fails, and the message names the missing control and the object
    // name of the page.
    const struct {
        bool grid;
        bool batchBar;
        const char *error;
    } cases[] = {
        {true, false, nullptr},
        {false, true, nullptr},
        {true, true, nullptr},
        {false, false, "Can not find 'pbBatch' in 'frmConvert'"},
    };
    for (const auto &c : cases) {
        QWidget page;
        page.setObjectName(QStringLiteral("frmConvert"));
        (new QProgressBar(&page))->setObjectName(QStringLiteral("pbConvert"));
        for (const char *name : {"lblMessage", "lblNotify", "lblPercent"})
            (new QLabel(&page))->setObjectName(QLatin1String(name));
        (new QPlainTextEdit(&page))->setObjectName(QStringLiteral("memOutput"));
        (new QPushButton(&page))->setObjectName(QStringLiteral("btnView"));
        if (c.grid)
            (new QTableWidget(&page))->setObjectName(QStringLiteral("grdTables"));
        if (c.batchBar) {
            (new QProgressBar(&page))->setObjectName(QStringLiteral("pbBatch"));
            // These labels belong to the batch bar, so a page with a bar needs them and a page
            // with a grid does not.
            for (const char *name : {"lblBatchMessage", "lblBatchNotify", "lblBatchPercent"})
                (new QLabel(&page))->setObjectName(QLatin1String(name));
        }
        TNItemConvertExecuteUIPackage package;
        if (c.error) {
            try {
                package.Install(&page);
                ADD_FAILURE() << "installed without " << c.error;
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message().toStdString(), c.error);
            }
            // After a failed install the package has no controls to look at, so this case ends
            // here.
            continue;
        }
        package.Install(&page);
        EXPECT_EQ(package.UsesGrid(), c.grid);
        // Only one of the two groups is filled and the other keeps its null pointers, so code that
        // shows progress has to ask UsesGrid first.
        EXPECT_EQ(package.GridBatch.grdTables != nullptr, c.grid);
        EXPECT_EQ(package.ProgressBatch.pbBatch != nullptr, !c.grid);
        EXPECT_NE(package.btnView, nullptr);
    }
}

TEST(FileViewer, HighlighterFollowsTheExtension)
{
    QTemporaryDir dir;
    TFileViewerForm form;
    const struct {
        const char *name;
        // A pointer to member lets the table name a lexer of the form, and nullptr stands for
        // plain text.
        QsciLexer *TFileViewerForm::*lexer;
    } cases[] = {
        {"a.xml", &TFileViewerForm::synXML}, {"a.JSON", &TFileViewerForm::synJS}, {"a.sql", &TFileViewerForm::synSQL},
        {"a.Ini", &TFileViewerForm::synINI}, {"a.bat", &TFileViewerForm::synBat}, {"a.csv", nullptr},
        {"noext", nullptr},
    };
    for (const auto &c : cases) {
        const QString file = dir.filePath(QString::fromUtf8(c.name));
        WriteFile(file, "line one\nline two\n");
        form.LoadFile(file);
        EXPECT_EQ(form.windowTitle(), file);
        EXPECT_EQ(form.edtFileContent->lexer(), c.lexer ? form.*(c.lexer) : nullptr) << c.name;
        EXPECT_EQ(form.edtFileContent->text(), QStringLiteral("line one\nline two\n"));
    }
    // A file that does not exist raises an error of its own type; the viewer does not show an
    // empty text instead.
    EXPECT_THROW(form.LoadFile(dir.filePath(QStringLiteral("missing.txt"))), EInOutError);
}

}  // namespace
