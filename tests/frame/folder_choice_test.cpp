// The folder choice of a folder import: which files a scan finds and in what order, the template
// file, names relative to the folder, the session keys, and moving the imported files.
#include "SessionFixtures.h"
#include "frame/UFolderChoiceOptions.h"
#include "frame/UFolderScanner.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace sessionfixtures;

namespace {

class FolderChoiceTest : public ::testing::Test {
protected:
    // Root is a subfolder of the temporary folder, so session files and the "done" folder placed
    // beside it stay out of the scans. It does not exist until Put creates it.
    void SetUp() override { Root = Dir.path() + QStringLiteral("/in"); }

    // Creates parent folders as needed. The default content is not empty, so the file can serve as
    // a template.
    void Put(const QString &relative, const QByteArray &bytes = "id\n1\n")
    {
        const QString path = Root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        WriteFile(path, bytes);
    }
    QStringList Relative(const QStringList &paths) const
    {
        QStringList names;
        // Cuts off Root and the slash after it, so the expected lists don't depend on the
        // temporary path.
        for (const QString &path : paths)
            names << path.mid(Root.size() + 1);
        return names;
    }

    QTemporaryDir Dir;
    QString Root;
};

TEST_F(FolderChoiceTest, ScanTakesMatchingFilesSortedFilesBeforeSubfolders)
{
    Put(QStringLiteral("b.xls"));
    Put(QStringLiteral("a.xls"));
    Put(QStringLiteral("c.xlsx"));
    Put(QStringLiteral("D.XLS"));
    Put(QStringLiteral(".DS_Store"));
    Put(QStringLiteral("notes.txt"));
    Put(QStringLiteral("sub/z.xls"));
    Put(QStringLiteral("sub/deeper/y.xls"));
    Put(QStringLiteral(".hidden.xls"));

    // Matching and sorting are case-sensitive: "*.xls" leaves out D.XLS, and "*.*" puts D.XLS
    // ahead of a.xls. "*.xls" does not take c.xlsx either. Other dot files count, but .DS_Store is
    // passed over even by "*.*". Within "sub", its own file z.xls comes before the deeper folder.
    const struct {
        const char *mask;
        bool recursive;
        QStringList found;
    } cases[] = {
        {"*.xls", false, {".hidden.xls", "a.xls", "b.xls"}},
        {"*.xls", true, {".hidden.xls", "a.xls", "b.xls", "sub/z.xls", "sub/deeper/y.xls"}},
        {"*.*", false, {".hidden.xls", "D.XLS", "a.xls", "b.xls", "c.xlsx", "notes.txt"}},
        {"*.xlsx", false, {"c.xlsx"}},
        {"b*.xls", false, {"b.xls"}},
    };
    for (const auto &c : cases) {
        TFolderScanner scanner;
        scanner.SetFolder(Root + QLatin1Char('/'));
        scanner.SetFilter(QString::fromLatin1(c.mask));
        scanner.SetRecursive(c.recursive);
        scanner.Scan();
        EXPECT_EQ(Relative(scanner.GetFiles()), c.found) << c.mask << (c.recursive ? " recursive" : "");
        EXPECT_EQ(scanner.GetCount(), c.found.size());
    }
}

TEST_F(FolderChoiceTest, TemplateIsTheFirstNonEmptyReadableFile)
{
    Put(QStringLiteral("a.txt"), QByteArray());
    Put(QStringLiteral("b.txt"));
    Put(QStringLiteral("c.txt"));
    QFile::setPermissions(Root + QStringLiteral("/b.txt"), QFileDevice::Permissions());
    // Removing permissions does not stop every account from reading, root for one, so the test
    // tries the file and picks the expected template from the result.
    const bool unreadable = !QFile(Root + QStringLiteral("/b.txt")).open(QIODevice::ReadOnly);

    TFolderScanner scanner;
    scanner.SetFolder(Root + QLatin1Char('/'));
    scanner.SetFilter(QStringLiteral("*.*"));
    scanner.Scan();
    EXPECT_EQ(scanner.GetCount(), 3) << "empty and unreadable files stay items";
    // a.txt is empty and so is passed over. The template is b.txt where it can be read, otherwise
    // c.txt.
    EXPECT_EQ(scanner.GetFirstFile(), Root + (unreadable ? QStringLiteral("/c.txt") : QStringLiteral("/b.txt")));
}

TEST_F(FolderChoiceTest, LinksToFoldersAreNotFollowed)
{
    Put(QStringLiteral("a.txt"));
    Put(QStringLiteral("sub/b.txt"));
    // The link leads back to Root. Following it would list a.txt again as sub/loop/a.txt and go
    // round in a circle.
    ASSERT_TRUE(QFile::link(Root, Root + QStringLiteral("/sub/loop")));
    TFolderScanner scanner;
    scanner.SetFolder(Root + QLatin1Char('/'));
    scanner.SetFilter(QStringLiteral("*.*"));
    scanner.SetRecursive(true);
    scanner.Scan();
    EXPECT_EQ(Relative(scanner.GetFiles()), (QStringList{"a.txt", "sub/b.txt"}));
}

TEST_F(FolderChoiceTest, MissingOrEmptyFolderHasNoItems)
{
    for (const QString &folder : {Dir.path() + QStringLiteral("/nothing"), QString()}) {
        TFolderChoiceOptions choice;
        choice.DataFolder = folder;
        // Fields set by hand need AfterLoad before items are asked for. A choice read through
        // LoadFromFile is ready without this call.
        choice.AfterLoad();
        EXPECT_EQ(choice.GetItemCount(), 0);
        EXPECT_EQ(choice.GetFirstFile(), QString());
    }
}

TEST_F(FolderChoiceTest, KeysAndTheOlderExtensionKey)
{
    // Filter wins when both keys are present. Alone, Ext is turned into a mask: "xlsx" gives
    // "*.xlsx" and "all" gives "*.*", which is also the result when neither key is there.
    const struct {
        QByteArray keys;
        const char *filter;
    } cases[] = {
        {"Filter=*.xls\nExt=xlsx\n", "*.xls"},
        {"Ext=xlsx\n", "*.xlsx"},
        {"Ext=all\n", "*.*"},
        {"", "*.*"},
    };
    for (const auto &c : cases) {
        const QString file = Dir.filePath(QStringLiteral("s.tsn"));
        WriteFile(file, "[Load]\nDataFolder=" + Root.toUtf8() + "\nRecursive=1\n" + c.keys);
        TFolderChoiceOptions choice;
        choice.LoadFromFile(file, QStringLiteral("Load"));
        EXPECT_EQ(choice.Filter, QString::fromLatin1(c.filter)) << c.keys.constData();
        EXPECT_TRUE(choice.Recursive);
    }

    TFolderChoiceOptions saved;
    saved.DataFolder = Root;
    saved.Filter = QStringLiteral("*.xls");
    saved.MoveFiles = true;
    saved.MoveToFolder = QStringLiteral("/done");
    const QString file = Dir.filePath(QStringLiteral("saved.tsn"));
    saved.SaveToFile(file, QStringLiteral("Load"));
    // Pins the key names and their order in the section, so adding or renaming a saved option
    // means changing this list.
    EXPECT_EQ(TMyIniFile(file).ReadSection(QStringLiteral("Load")),
              (QStringList{"DataFolder", "Recursive", "Filter", "MoveFiles", "MoveToFolder", "AddFileNameColumn",
                           "FileNameWithoutExt"}));
    // A false option is written out as "0" and not left away.
    EXPECT_EQ(TMyIniFile(file).ReadString(QStringLiteral("Load"), QStringLiteral("AddFileNameColumn"), QString()),
              QStringLiteral("0"));
    TFolderChoiceOptions loaded;
    loaded.LoadFromFile(file, QStringLiteral("Load"));
    EXPECT_TRUE(loaded.IsEqual(saved));
    EXPECT_TRUE(loaded.MoveFiles);
    EXPECT_EQ(loaded.MoveToFolder, QStringLiteral("/done"));
    EXPECT_FALSE(loaded.AddFileNameColumn) << "a session without the keys has no file-name column";
    EXPECT_FALSE(loaded.FileNameWithoutExt);

    // The file-name column is kept with the session, so a reopened session fills its field.
    for (const auto &[column, withoutExt] : {std::pair{true, false}, std::pair{true, true}, std::pair{false, true}}) {
        saved.AddFileNameColumn = column;
        saved.FileNameWithoutExt = withoutExt;
        saved.SaveToFile(file, QStringLiteral("Load"));
        EXPECT_EQ(TMyIniFile(file).ReadString(QStringLiteral("Load"), QStringLiteral("AddFileNameColumn"), QString()),
                  column ? QStringLiteral("1") : QStringLiteral("0"));
        TFolderChoiceOptions reopened;
        reopened.LoadFromFile(file, QStringLiteral("Load"));
        EXPECT_EQ(reopened.AddFileNameColumn, column);
        EXPECT_EQ(reopened.FileNameWithoutExt, withoutExt);
        EXPECT_TRUE(reopened.IsEqual(saved));
        // "loaded" has both options off, so each pass differs from it in at least one of them.
        // This shows that IsEqual compares both.
        EXPECT_FALSE(reopened.IsEqual(loaded));
    }
}

TEST_F(FolderChoiceTest, ScanPassesOverTheFilesARunWritesBesideTheWorkbooks)
{
    // The files to pass over end in _bad.csv, _bad.txt or .bak, the last in either case and also
    // in subfolders. notes.txt shows that a .txt file is not dropped for its extension alone.
    for (const char *name : {"a.xlsx", "a_bad.csv", "b.xls", "b_bad.txt", "b_bad.csv.bak", "old.BAK", "run.log",
                             "load.sql", "notes.txt", "sub/c_bad.csv", "sub/c.xlsx"})
        Put(QString::fromLatin1(name));
    const QString file = Dir.filePath(QStringLiteral("s.xln"));
    // The session itself names run.log and load.sql as its log and SQL output, and neither may
    // come back as an input.
    WriteFile(file, "[Load]\nDataFolder=" + Root.toUtf8() + "\nRecursive=1\nFilter=*.*\nLogFile=" + Root.toUtf8() +
                        "/run.log\nSaveToSqlFile=" + Root.toUtf8() + "/load.sql\n");
    TFolderChoiceOptions choice;
    choice.LoadFromFile(file, QStringLiteral("Load"));
    EXPECT_EQ(choice.GetItemNames(), (QStringList{"a.xlsx", "b.xls", "notes.txt", "sub/c.xlsx"}));
}

TEST_F(FolderChoiceTest, NamesRelativeToTheFolder)
{
    Put(QStringLiteral("a.xls"));
    Put(QStringLiteral("Sub/Book.xls"));
    TFolderChoiceOptions choice;
    choice.DataFolder = Root;
    choice.Recursive = true;
    choice.AfterLoad();
    EXPECT_EQ(choice.GetItemNames(), (QStringList{"a.xls", "Sub/Book.xls"}));
    EXPECT_EQ(choice.GetRelativeName(Root + QStringLiteral("/Sub/Book.xls")), QStringLiteral("Sub/Book.xls"));
    // A path outside the folder has no relative form and comes back unchanged.
    EXPECT_EQ(choice.GetRelativeName(QStringLiteral("/elsewhere/x.xls")), QStringLiteral("/elsewhere/x.xls"));
    // A leading slash does not make the name absolute here: "/Sub/Book.xls" is placed under the
    // folder, whereas a path already under Root is returned as it is.
    EXPECT_EQ(choice.GetFullName(QStringLiteral("/Sub/Book.xls")), Root + QStringLiteral("/Sub/Book.xls"));
    EXPECT_EQ(choice.GetFullName(Root + QStringLiteral("/a.xls")), Root + QStringLiteral("/a.xls"));
    // Lookup ignores case, unlike the scan's mask. The index is zero-based, so the second item is
    // 1.
    EXPECT_EQ(choice.IndexOfItem(QStringLiteral("sub/book.XLS")), 1);
    EXPECT_EQ(choice.IndexOfItem(QStringLiteral("missing.xls")), -1);
    // The short name drops the extension but keeps the subfolder, so books of the same name in
    // different folders stay apart.
    EXPECT_EQ(choice.GetItemShortName(Root + QStringLiteral("/Sub/Book.xls")), QStringLiteral("Sub/Book"));
}

TEST_F(FolderChoiceTest, ImportedFilesMoveWithoutOverwritingAnything)
{
    Put(QStringLiteral("a/data.xls"), "first");
    Put(QStringLiteral("b/data.xls"), "second");
    Put(QStringLiteral("c.xls"), "third");
    const QString done = Dir.path() + QStringLiteral("/done");
    QDir().mkpath(done);

    TFolderChoiceOptions choice;
    choice.DataFolder = Root;
    choice.MoveToFolder = done;
    // MoveFiles is still at its default here, so a target folder alone must not move anything.
    choice.HandleConvertedItems({Root + QStringLiteral("/c.xls")});
    EXPECT_TRUE(QFile::exists(Root + QStringLiteral("/c.xls"))) << "nothing moves unless asked to";

    choice.MoveFiles = true;
    // Files are taken in list order and land directly in the target, without their subfolder. So
    // a/data.xls takes the name data.xls first, and b/data.xls finds it in use and stays where it
    // was. The collision does not end the run: c.xls, given by its relative name, is still moved.
    choice.HandleConvertedItems(
        {Root + QStringLiteral("/a/data.xls"), Root + QStringLiteral("/b/data.xls"), QStringLiteral("c.xls")});
    EXPECT_EQ(ReadFile(done + QStringLiteral("/data.xls")), QByteArray("first"));
    EXPECT_TRUE(QFile::exists(Root + QStringLiteral("/b/data.xls"))) << "the second data.xls is kept, not overwritten";
    EXPECT_FALSE(QFile::exists(Root + QStringLiteral("/a/data.xls")));
    EXPECT_EQ(ReadFile(done + QStringLiteral("/c.xls")), QByteArray("third")) << "a relative name is found in the folder";

    // Without a target folder nothing is moved anywhere (least of all to the root).
    Put(QStringLiteral("d.xls"));
    // MoveFiles stays on, so the empty target alone has to prevent the move.
    choice.MoveToFolder.clear();
    choice.HandleConvertedItems({Root + QStringLiteral("/d.xls")});
    EXPECT_TRUE(QFile::exists(Root + QStringLiteral("/d.xls")));
}

} // namespace
