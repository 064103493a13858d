/*
 * Checks the file helpers by writing exact bytes into a temporary folder and comparing what each
 * helper reads, counts or reports. Most tests walk a table of small inputs, where encodings, line
 * ends and zero bytes are spelled out so that the expected result can be worked out by hand. Paths
 * come from the fixture's folder, which is new for each test, so no order between tests is needed.
 * A recurring theme is the reaction to a missing file: some helpers return an empty or zero
 * result, others raise EInOutError, and callers depend on which.
 */
#include "frame/base/UBlockTextReader.h"
#include "frame/base/UCharsetUtil.h"
#include "frame/base/UException.h"
#include "frame/base/UFileLineCountCache.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/UTxtFileLineCounter.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Puts the low byte first and adds no byte order mark, so callers prepend one where the case needs
// it. For example, "a" gives 61 00.
QByteArray Utf16LE(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// The mirror image, high byte first: "a" gives 00 61.
QByteArray Utf16BE(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}

class FileUtilTest : public ::testing::Test {
protected:
    // Replaces an existing file of that name and returns the full path. The local QFile closes on
    // return, so the bytes are on disk before a helper opens the path.
    QString Write(const QByteArray &bytes, const QString &name = QStringLiteral("f.txt"))
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    // Opened without text mode, so CR LF and byte order marks come back exactly as stored.
    QByteArray Read(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QTemporaryDir Dir;
};

TEST_F(FileUtilTest, ByteOrderMarksAndEncodings)
{
    const struct {
        QByteArray bytes;
        QByteArray bom;
        // The first column is decided by the mark alone and falls back to "Ansi"; the second also
        // looks at the content. In "a\0b\0" the zeros follow the letters, which means low byte
        // first; in "\0a\0b" they precede them. Two bytes are too few for that test, so "a\0" is
        // taken as UTF-8.
        const char *fromBom, *detected;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBFx"), QByteArray("\xEF\xBB\xBF"), "UTF-8", "UTF-8"},
        {QByteArray("\xFF\xFEx\0", 4), QByteArray("\xFF\xFE"), "Unicode", "Unicode"},
        {QByteArray("\xFE\xFF\0x", 4), QByteArray("\xFE\xFF"), "Unicode Big Endian", "Unicode Big Endian"},
        {QByteArray("a\0b\0", 4), QByteArray(), "Ansi", "Unicode"},
        {QByteArray("\0a\0b", 4), QByteArray(), "Ansi", "Unicode Big Endian"},
        {QByteArray("abcd"), QByteArray(), "Ansi", "UTF-8"},
        {QByteArray("a\0"), QByteArray(), "Ansi", "UTF-8"},  // under 4 bytes
        {QByteArray("\xEF"), QByteArray(), "Ansi", "UTF-8"},
        {QByteArray(), QByteArray(), "Ansi", "UTF-8"},
    };
    int i = 0;
    for (const auto &c : cases) {
        // The counter has already moved on when the checks print it, so the first case shows up as
        // 1 in a failure message.
        const QString path = Write(c.bytes, QStringLiteral("bom%1").arg(i++));
        EXPECT_EQ(ReadFileBOM(path), c.bom) << i;
        EXPECT_EQ(EncodingFromBOM(ReadFileBOM(path)), c.fromBom) << i;
        EXPECT_EQ(DetectFileEncoding(path), c.detected) << i;
    }
    EXPECT_TRUE(ReadFileBOM(Dir.filePath("missing")).isEmpty());
}

// Positions count from 1: in "abc", 3 gives 'c' and 4 lies past the end and gives -1. The stream
// stays where it was, even after the failed read.
TEST_F(FileUtilTest, ReadStreamByteAtRestoresThePosition)
{
    QByteArray data("abc");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(1);
    EXPECT_EQ(ReadStreamByteAt(buffer, 3), 'c');
    EXPECT_EQ(ReadStreamByteAt(buffer, 1), 'a');
    EXPECT_EQ(ReadStreamByteAt(buffer, 4), -1);
    EXPECT_EQ(buffer.pos(), 1);
}

// A line end closes a line and does not open another, so "a\nb" and "a\nb\n" both count 2. Zero
// bytes after the last line end add nothing. In UTF-16 whole code units are compared: U+0A0A
// followed by a line feed holds three 0A bytes in low-byte-first order, but is one line.
TEST_F(FileUtilTest, LineCounts)
{
    const struct {
        const char *name;
        QByteArray bytes;
        qint64 expected;
    } cases[] = {
        {"no final line end", QByteArray("a\nb"), 2},
        {"final LF", QByteArray("a\nb\n"), 2},
        {"CR LF", QByteArray("a\r\nb\r\n"), 2},
        {"empty", QByteArray(), 0},
        {"one line", QByteArray("abc"), 1},
        {"only LF", QByteArray("\n"), 1},
        {"LF and zero", QByteArray("a\n\0", 3), 1},
        {"single zero", QByteArray("\0", 1), 0},
        {"blank lines", QByteArray("\n\n\n"), 3},
        {"utf16le crlf", QByteArray("\xFF\xFE") + Utf16LE("ab\r\ncd\r\n"), 2},
        {"utf16le open", QByteArray("\xFF\xFE") + Utf16LE("ab\r\ncd"), 2},
        {"utf16le U+0A0A", QByteArray("\xFF\xFE") + Utf16LE(QString(QChar(0x0A0A)) + "\n"), 1},
        {"utf16be crlf", QByteArray("\xFE\xFF") + Utf16BE("ab\r\ncd\r\n"), 2},
        {"utf16le no bom", Utf16LE("ab\ncd\nef"), 3},
    };
    for (const auto &c : cases) {
        const QString path = Write(c.bytes, QString::fromLatin1(c.name));
        EXPECT_EQ(CountFileLines(path), c.expected) << c.name;
    }
    // A missing file counts as empty and raises nothing.
    EXPECT_EQ(CountFileLines(Dir.filePath("missing")), 0);
}

// The cache recognises a file as unchanged by its write time and does not look at the content.
// Whoever changes a file but restores its time gets the old count.
TEST_F(FileUtilTest, LineCountCacheCountsAgainAfterTouch)
{
    const QString path = Write("a\nb\n", "cached.txt");
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 2);
    {
        // Same write time: the stored count is returned even though the content changed.
        const QDateTime time = QFileInfo(path).lastModified();
        // Rewriting sets a new write time; the one saved before this call is put back below, so
        // only the content differs.
        Write("a\nb\nc\n", "cached.txt");
        QFile file(path);
        // Setting a file time with QFile needs an open file; ReadWrite keeps the content, where
        // WriteOnly would empty it.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(time, QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path.toUpper() == path ? path : path), 2);
    {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        // Five seconds ahead is a clear difference even on file systems that store times coarsely.
        file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(TFileLineCountCache::GetLineCount(path), 3);
}

// The byte order mark must not turn up as a first character of "Grüße". A final line end gives no
// empty third line, and asking for 10 lines of a shorter file returns just those present.
TEST_F(FileUtilTest, BlockReaderGivesFirstLinesWithoutTheMark)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"utf8bom", QByteArray("\xEF\xBB\xBF") + QStringLiteral("Grüße\r\nzwei\r\n").toUtf8()},
        {"utf16le", QByteArray("\xFF\xFE") + Utf16LE(QStringLiteral("Grüße\r\nzwei\r\n"))},
        {"utf16be", QByteArray("\xFE\xFF") + Utf16BE(QStringLiteral("Grüße\nzwei"))},
    };
    for (const auto &c : cases) {
        const QString path = Write(c.bytes, QString::fromLatin1(c.name));
        QStringList lines;
        ReadFirstLines(path, 10, lines, DetectFileEncoding(path));
        EXPECT_EQ(lines, QStringList({QStringLiteral("Grüße"), "zwei"})) << c.name;
    }
}

TEST_F(FileUtilTest, BlockReaderJoinsLinesAcrossBlockEnds)
{
    // Small blocks put block ends inside lines, inside a CR LF and inside multi-byte characters.
    QString text;
    // The x characters come after the line end and so begin the next line. Their number runs from
    // 0 to 6, which shifts the following bytes against the block ends. The last round, 39, adds
    // four, so the text ends in an open line and has 41 lines.
    for (int i = 0; i < 40; ++i) text += QStringLiteral("line %1 äöü €\r\n").arg(i) + QString(i % 7, QLatin1Char('x'));
    const QString path = Write(text.toUtf8(), "blocks.txt");
    // With a block size of 1, every CR LF and every multi-byte character is split; "€" alone takes
    // three bytes in UTF-8.
    for (qint64 blockSize : {1, 2, 3, 5, 7, 64}) {
        TBlockTextReader reader;
        // Set before Open, so that the first block already has the small size.
        reader.ReadBlockSize = blockSize;
        reader.Open(path);
        reader.SetEncoding("UTF-8");
        QStringList lines;
        while (reader.HasMore() && reader.ReadLine()) lines.append(reader.CurrentLine);
        QStringList expected = text.split("\r\n");
        EXPECT_EQ(lines, expected) << "block size " << blockSize;
        EXPECT_EQ(reader.LineNumber, expected.size());
        // Reading past the end returns false and empties CurrentLine, so the last line is not
        // mistaken for a new one.
        EXPECT_FALSE(reader.ReadLine());
        EXPECT_EQ(reader.CurrentLine, "");
    }
}

TEST_F(FileUtilTest, BlockReaderLineCrossingA4MiBBoundaryComesBackWhole)
{
    // With the line feed at offset BlockSize - 10, nine bytes remain in the first block:
    // "start-of-". The rest of that line begins the second block, and the reader has to join the
    // two.
    QByteArray bytes(TBlockTextReader::BlockSize - 10, 'a');
    bytes += "\nstart-of-line";
    bytes += QByteArray(100, 'b');
    bytes += "\nlast";
    const QString path = Write(bytes, "big.txt");
    TBlockTextReader reader;
    reader.Open(path);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.CurrentLine.size(), TBlockTextReader::BlockSize - 10);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.CurrentLine, "start-of-line" + QString(100, 'b'));
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_EQ(reader.CurrentLine, "last");
    EXPECT_FALSE(reader.HasMore());
}

// Opening a missing file raises, unlike ReadFileBOM or CountFileLines, which treat it as empty.
TEST_F(FileUtilTest, BlockReaderRaisesForMissingFile)
{
    TBlockTextReader reader;
    EXPECT_THROW(reader.Open(Dir.filePath("missing.txt")), EInOutError);
}

TEST_F(FileUtilTest, FirstAndLastLines)
{
    QByteArray bytes;
    // The three blanks at the end of each row show which helpers trim.
    for (int i = 1; i <= 150; ++i) bytes += "row " + QByteArray::number(i) + "   \r\n";
    const QString path = Write(bytes, "rows.txt");
    EXPECT_EQ(GetFirstLinesText(path, 2), "row 1\r\nrow 2\r\n");  // trailing blanks dropped
    // The last lines keep their trailing blanks, unlike the first ones.
    EXPECT_EQ(GetLastLinesText(path, 2), "row 149   \r\nrow 150   \r\n");
    // When lines are cut off, the result ends in a line end even if the text had none. A count of
    // 0, or one above the number of lines, returns the text unchanged.
    EXPECT_EQ(LastLinesOf("a\r\nb\r\nc", 2), "b\r\nc\r\n");
    EXPECT_EQ(LastLinesOf("a\r\nb", 5), "a\r\nb");
    EXPECT_EQ(LastLinesOf("a\r\nb", 0), "a\r\nb");

    // With 150, the preview shows rows 1 to 80, a gap mark and rows 131 to 150; the 50 rows
    // between are left out. The head is trimmed and the tail is not, as in the two helpers above.
    const QString preview = GetFilePreviewText(path, 150);
    EXPECT_TRUE(preview.startsWith("row 1\r\n"));
    EXPECT_TRUE(preview.contains("row 80\r\n\r\n\r\n...\r\n\r\n\r\nrow 131   \r\n"));
    EXPECT_TRUE(preview.endsWith("row 150   \r\n"));
    EXPECT_EQ(GetFilePreviewText(path, 2), GetFirstLinesText(path, 100));  // small file

    // One character over the limit of 100000: the line is cut there, and the gap mark shows that
    // something is missing.
    const QString wide = Write(QByteArray(100001, 'w'), "wide.txt");
    EXPECT_EQ(GetFilePreviewText(wide, 1), QString(100000, 'w') + "\r\n\r\n...\r\n\r\n\r\n");
}

TEST_F(FileUtilTest, TailStopsAtZeroByte)
{
    // The length is given explicitly, because the zero byte would otherwise end the literal. The
    // last five bytes are "ta\0il", of which only "ta" is returned; a size beyond the ten bytes
    // starts at the beginning of the file.
    const QString path = Write(QByteArray("head\nta\0il", 10), "zero.txt");
    EXPECT_EQ(ReadFileTail(path, 5), "ta");
    EXPECT_EQ(ReadFileTail(path, 4), "a");
    EXPECT_EQ(ReadFileTail(path, 100), "head\nta");
    EXPECT_EQ(ReadFileTail(Dir.filePath("missing"), 10), "");
}

// Characters are counted, not bytes: the three here take six bytes after the two-byte mark, which
// is not counted either. A file shorter than asked for is returned whole.
TEST_F(FileUtilTest, FirstCharsHonoursTheEncoding)
{
    const QString path = Write(QByteArray("\xFF\xFE") + Utf16LE(QStringLiteral("äbcdef")), "chars.txt");
    EXPECT_EQ(GetFirstChars(path, 3), QStringLiteral("äbc"));
    EXPECT_EQ(GetFirstChars(Write("ab", "short.txt"), 10), "ab");
}

TEST_F(FileUtilTest, SizeTexts)
{
    const TFormatSettings us = TFormatSettings::EnglishUS();
    const struct {
        // Bytes are shown up to 1023 and KB up to one byte below 1 MiB; 1048575 / 1024 gives
        // 1023.999. MB values are padded to eight characters, so 1.000 gets three leading blanks.
        // There is no larger unit: 5 GiB stays 5120.000 MB.
        qint64 size;
        const char *expected;
    } cases[] = {{0, "0 Bytes"},          {1023, "1023 Bytes"},       {1024, "1.000 KB"},
                 {1536, "1.500 KB"},      {1048575, "1023.999 KB"},   {1048576, "   1.000 MB"},
                 {5LL << 30, "5120.000 MB"}};
    for (const auto &c : cases) EXPECT_EQ(FileSizeText(c.size, us), c.expected) << c.size;
    // The decimal separator comes from the settings passed in, not from the system.
    EXPECT_EQ(FileSizeText(1024, TFormatSettings::GermanDE()), "1,000 KB");
    const QString path = Write(QByteArray(1023, 'x'), "sized.bin");
    EXPECT_EQ(GetFileSizeBytes(path), 1023);
    EXPECT_EQ(GetFileSizeText(path, us), "1023 Bytes");
    // A missing file raises, so it cannot be mistaken for a file of 0 bytes.
    EXPECT_THROW(GetFileSizeBytes(Dir.filePath("missing")), EInOutError);
}

TEST_F(FileUtilTest, SizesBeyond4GiB)
{
    const QString path = Dir.filePath("sparse.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing the file by resize writes no data, so this takes hardly any space where sparse files
    // are supported. Cut to 32 bits, the size would read as 1 GiB + 7.
    if (!file.resize((5LL << 30) + 7)) GTEST_SKIP() << "no sparse files here";
    file.close();
    EXPECT_EQ(GetFileSizeBytes(path), (5LL << 30) + 7);
}

// Only a dot after the last slash starts an extension, so "/data.v2/book" keeps its folder name.
// One extension is removed at most: "archive.tar.gz" becomes "archive.tar".
TEST_F(FileUtilTest, FileNames)
{
    const struct {
        const char *name, *withoutExt, *baseName;
    } cases[] = {
        {"/data/book.xlsx", "/data/book", "book"},
        {"/data/book.xlsx.xlsx", "/data/book.xlsx", "book.xlsx"},  // only the trailing extension
        {"/data/xlsx.files/book.xlsx", "/data/xlsx.files/book", "book"},
        {"/data.v2/book", "/data.v2/book", "book"},
        {"book", "book", "book"},
        {"archive.tar.gz", "archive.tar", "archive.tar"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RemoveFileExt(c.name), c.withoutExt) << c.name;
        EXPECT_EQ(ExtractFileBaseName(c.name), c.baseName) << c.name;
    }
}

// An empty result means the file can be written. The check has a side effect: a file that did not
// exist is created and left holding one line end. Existing content is untouched, and missing
// folders are not created.
TEST_F(FileUtilTest, WriteErrorCheckKeepsContent)
{
    const QString existing = Write("keep me", "existing.log");
    EXPECT_EQ(GetFileWriteError(existing), "");
    EXPECT_EQ(Read(existing), "keep me");
    const QString fresh = Dir.filePath("fresh.log");
    EXPECT_EQ(GetFileWriteError(fresh), "");
    EXPECT_EQ(Read(fresh), "\r\n");
    EXPECT_NE(GetFileWriteError(Dir.filePath("no/such/folder.log")), "");
    // A read-only file is refused, except for a user (root) who may write it anyway.
    QFile::setPermissions(existing, QFile::ReadOwner);
    // Asks for the effective right, since the superuser may write despite the read-only
    // permission.
    if (!QFileInfo(existing).isWritable()) {
        EXPECT_NE(GetFileWriteError(existing), "");
    }
    EXPECT_EQ(Read(existing), "keep me");
}

TEST_F(FileUtilTest, WriteAndLoadTextFile)
{
    const QString path = Dir.filePath("out.sql");
    // Written as UTF-8 without a mark, with a line end added. The shorter second text replaces the
    // file completely, with no rest of the first behind it.
    WriteTextFile(QStringLiteral("select 'ä';"), path);
    EXPECT_EQ(Read(path), QByteArray("select '\xC3\xA4';\r\n"));
    WriteTextFile("short", path);
    EXPECT_EQ(Read(path), "short\r\n");
    // An empty name raises nothing, while a folder that does not exist does.
    EXPECT_NO_THROW(WriteTextFile("x", QString()));
    EXPECT_THROW(WriteTextFile("x", Dir.filePath("no/such/out.sql")), EInOutError);

    // Loading turns every line end into CR LF, closes an open last line and drops the mark; an
    // empty file stays empty. The single byte E9 is not valid UTF-8, so that file is read with a
    // one-byte character set and gives "é".
    const struct {
        const char *name;
        QByteArray bytes;
        const char *expected;
    } cases[] = {{"lf.txt", "a\nb", "a\r\nb\r\n"},
                 {"bom.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("ä\r\n").toUtf8(), "ä\r\n"},
                 {"wide.txt", QByteArray("\xFF\xFE") + Utf16LE("x\ny"), "x\r\ny\r\n"},
                 {"ansi.txt", QByteArray("caf\xE9"), "café\r\n"},
                 {"empty.txt", QByteArray(), ""}};
    for (const auto &c : cases) EXPECT_EQ(LoadTextFile(Write(c.bytes, c.name)), QString::fromUtf8(c.expected)) << c.name;
    EXPECT_THROW(LoadTextFile(Dir.filePath("missing")), EInOutError);
}

TEST_F(FileUtilTest, ForceFoldersCreatesEveryLevel)
{
    ForceFolders(Dir.filePath("a/b/c"));
    EXPECT_TRUE(QFileInfo(Dir.filePath("a/b/c")).isDir());
    ForceFolders(Dir.filePath("a/b/c"));  // already there: nothing happens
    // A plain file stands where a folder is needed. ForceFolders does not report this, so a caller
    // notices only when it uses the folder.
    Write("file", "blocker");
    EXPECT_NO_THROW(ForceFolders(Dir.filePath("blocker/sub")));
}

// The path is put in front only when the message contains neither the full path nor the bare file
// name. With an empty file name the message passes unchanged, without a stray ": " before it.
TEST(MessageNamingFile, TheFileIsNamedOnceWhateverTheReaderSaid)
{
    struct Case {
        const char *file;
        const char *message;
        const char *expected;
    } cases[] = {
        // The reader's own message names the full path: nothing is added.
        {"/in/b.xlsx", "Can not read file \"/in/b.xlsx\" as Excel file: bad zip", "Can not read file \"/in/b.xlsx\" as Excel file: bad zip"},
        // Only the name without folder: still named.
        {"/in/b.xlsx", "No Sheet \"Data\" in b.xlsx", "No Sheet \"Data\" in b.xlsx"},
        {"/in/b.xlsx", "Index out range.", "/in/b.xlsx: Index out range."},
        {"b.xlsx", "Cannot open item 1", "b.xlsx: Cannot open item 1"},
        {"", "Cannot open item 1", "Cannot open item 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessageNamingFile(QString::fromUtf8(c.file), QString::fromUtf8(c.message)), QString::fromUtf8(c.expected))
            << c.file << " " << c.message;
}

}  // namespace
