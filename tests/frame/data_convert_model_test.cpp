// The option model base: the session kind found in a file, and the large-object options as a
// model saved into and loaded from a session file.
#include "frame/ULobConvertOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every call uses the same file name, so the newest content replaces the previous one in that
// folder.
QString WriteSession(const QTemporaryDir &folder, const QByteArray &content)
{
    const QString fileName = folder.filePath(QStringLiteral("s.xlf"));
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return fileName;
}

// A file that cannot be opened reads as empty, which makes the checks on its content fail.
QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(DataConvertModel, SessionKindComesFromSectionHeaderLines)
{
    struct Case {
        QByteArray Content;
        const char *Kind;
    };
    // The letter case of a header and the spaces around it do not matter. The first header does
    // not decide by itself: [load] after [Convert] gives Load, and [Import] after [Export] gives
    // Import. The last case is UTF-16 with its byte order mark; its length of 14 is explicit
    // because the text contains zero bytes.
    const Case cases[] = {
        {"[LOAD]\r\nConvertType=ExcelToTable\r\n", "Load"},
        {"[Convert]\r\nx=1\r\n[load]\r\n", "Load"},
        {"[Convert]\r\nx=1\r\n", "Convert"},
        {"[Export]\r\n[Import]\r\n", "Import"},
        // A value that merely contains a section name names no section.
        {"[Other]\r\nNote=see [unload] here\r\n", ""},
        {"\xEF\xBB\xBF[Load]\r\nx=1\r\n", "Load"},
        {"  [unload]  \n", "Unload"},
        {"[Other]\r\nx=1\r\n", ""},
        {QByteArray("\xFF\xFE[\0L\0o\0a\0d\0]\0", 14), "Load"},
    };
    QTemporaryDir folder;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        EXPECT_EQ(TDataConvertModel::DetectSessionKind(WriteSession(folder, c.Content)), QString::fromLatin1(c.Kind));
    }
    // A missing file has no kind and raises nothing.
    EXPECT_EQ(TDataConvertModel::DetectSessionKind(folder.filePath(QStringLiteral("missing.xlf"))), QString());
}

TEST(LobConvertOptions, SavedIntoItsSectionAndLoadedBack)
{
    QTemporaryDir folder;
    // The second section belongs to others, so saving the options must leave it as it is.
    const QString fileName = WriteSession(folder, "[Load]\r\nConvertType=DBToTable\r\n[TargetDB]\r\nServer=127.0.0.1\r\n");
    TLobConvertOptions saved;
    saved.ExportBlob = true;
    saved.SaveToFile(fileName, QStringLiteral("Load"));
    const QByteArray text = ReadAll(fileName);
    EXPECT_TRUE(text.contains("ExportBlob=1"));
    EXPECT_TRUE(text.contains("ExportClob=0"));
    EXPECT_TRUE(text.contains("[TargetDB]\r\nServer=127.0.0.1"));

    // Loaded through a relative name, as a session given on the command line is.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process and is put back right after loading.
    QDir::setCurrent(folder.path());
    TLobConvertOptions loaded;
    // Set against the file's value, to show that loading overwrites it.
    loaded.ExportClob = true;
    loaded.LoadFromFile(QStringLiteral("s.xlf"), QStringLiteral("Load"));
    QDir::setCurrent(previous);
    EXPECT_TRUE(loaded.ExportBlob);
    EXPECT_FALSE(loaded.ExportClob);
    EXPECT_TRUE(loaded.IsEqual(saved));

    // Both options start true. Loading from a section that does not exist turns them off instead
    // of leaving them as they were.
    TLobConvertOptions defaults;
    defaults.ExportBlob = defaults.ExportClob = true;
    defaults.LoadFromFile(fileName, QStringLiteral("Missing"));
    EXPECT_FALSE(defaults.ExportBlob || defaults.ExportClob);
}

TEST(LobConvertOptions, EqualityAssignmentAndDescription)
{
    TLobConvertOptions a;
    TLobConvertOptions b;
    b.ExportClob = true;
    EXPECT_FALSE(a.IsEqual(b));
    a.Assign(b);
    EXPECT_TRUE(a.IsEqual(b));
    // The description names the derived class, although the wording is that of the base.
    EXPECT_EQ(a.Describe(), QStringLiteral("DataConvertModel class TLobConvertOptions"));
}
