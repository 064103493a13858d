/*
 * Exercises the INI classes against real files, comparing both the values read and the exact bytes
 * left on disk. Most tests write raw bytes through the fixture, act through a TMyIniFile on that
 * path, and then read values or the file back. The file is the state that separate TMyIniFile
 * objects share; TIniReadScope changes this for one thread and one path while it lives. The last
 * two tests need no file: they cover TIniDocument's text form and the integer parser TryTextToInt.
 */
#include "frame/base/UException.h"
#include "frame/base/UIniDocument.h"
#include "frame/base/UMyIniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>

namespace {

// GoogleTest builds a new fixture object for each test, so each has its own temporary folder,
// which QTemporaryDir removes at the end. Equal file names in different tests don't collide.
class IniTest : public ::testing::Test {
protected:
    // Opens without the Text flag, so line ends and marks reach the disk exactly as given. A
    // second call with the same name replaces the content, and the QFile destructor closes the
    // file before the caller uses the path.
    QString WriteFile(const QByteArray &bytes, const QString &name = QStringLiteral("s.xlf"))
    {
        const QString path = Dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return path;
    }
    // Returns undecoded bytes, so comparisons also cover line ends, encoding and byte order marks.
    QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QTemporaryDir Dir;
};

TEST_F(IniTest, ReadRules)
{
    const QString path = WriteFile(
        "; comment=not a key\r\n"
        "top=before any section\r\n"
        "[Load]\r\n"
        "Plain=abc\r\n"
        "  Spaced  =   padded value   \r\n"
        "Double=\"  quoted  \"\r\n"
        "Single='single'\r\n"
        "Mixed=\"open'\r\n"
        "Inner=a \"b\" c\r\n"
        "Lone=\"\r\n"
        "Empty=\r\n"
        "Dup=first\r\n"
        "DUP=second\r\n"
        "Equals=a=b=c\r\n"
        "[load]\r\n"
        "Plain=from second section\r\n"
        "OnlyInSecond=x\r\n"
        "[ Spaced Section ]\r\n"
        "k=v\n"
        "[Other]\r"
        "bare=cr line ends\r");
    TMyIniFile ini(path);
    // The default passed below, "<default>", stands nowhere in the file. It tells a missing key
    // apart from a key with an empty value, which must come back as "".
    const struct {
        const char *section, *key, *expected;
    } cases[] = {
        {"Load", "Plain", "abc"},
        {"LOAD", "plain", "abc"},                     // names without regard to case
        {"Load", "Spaced", "padded value"},           // key and value trimmed
        {"Load", "Double", "  quoted  "},             // one pair of double quotes removed, inside kept
        {"Load", "Single", "single"},                 // single quotes too
        {"Load", "Mixed", "\"open'"},                 // quotes must match
        {"Load", "Inner", "a \"b\" c"},               // only enclosing quotes
        {"Load", "Lone", "\""},                       // one quote is not a pair
        {"Load", "Empty", ""},
        {"Load", "Dup", "first"},                     // first match wins
        {"Load", "Equals", "a=b=c"},                  // split at the first "="
        {"Load", "OnlyInSecond", "<default>"},        // only the first section of a name counts
        {"Spaced Section", "k", "v"},                 // section name trimmed, LF line ends
        {"Other", "bare", "cr line ends"},            // CR line ends
        {"Load", "Missing", "<default>"},
        {"Nowhere", "Plain", "<default>"},
        {"", "top", "<default>"},                     // lines before any section belong to none
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), QString::fromUtf8(c.expected))
            << c.section << "/" << c.key;
}

TEST_F(IniTest, IntegerAndBooleanReads)
{
    const QString path = WriteFile(
        "[S]\r\nzero=0\r\none=1\r\nneg=-12\r\nhex=$1F\r\nhex0x=0x10\r\nquoted=\"42\"\r\nword=yes\r\n"
        "float=1.5\r\nhuge=99999999999\r\ntrue=True\r\nminusOne=-1\r\n");
    TMyIniFile ini(path);
    const struct {
        const char *key;
        int expected;
    } ints[] = {{"zero", 0}, {"one", 1},   {"neg", -12},    {"hex", 31},     {"hex0x", 16}, {"quoted", 42},
                {"word", 7}, {"float", 7}, {"huge", 7},     {"missing", 7}, {"true", 7}};
    // The default 7 is not the value of any key, so a 7 proves a fallback. "$1F" gives 16 + 15 =
    // 31, and "42" loses its quotes before it is parsed. 99999999999 exceeds the int range and
    // yields the default rather than a truncated number.
    for (const auto &c : ints) EXPECT_EQ(ini.ReadInteger("S", c.key, 7), c.expected) << c.key;
    const struct {
        const char *key;
        // Booleans go by number: zero is false and other integers are true, -1 included. "yes" is
        // tried with both defaults, since one default alone could not tell a fallback from a
        // parsed value. Even the text "True" is no number and yields the default.
        bool defaultValue, expected;
    } bools[] = {{"zero", true, false}, {"one", false, true}, {"minusOne", false, true}, {"hex", false, true},
                 {"word", true, true},  {"word", false, false}, {"missing", true, true}, {"true", false, false}};
    for (const auto &c : bools) EXPECT_EQ(ini.ReadBool("S", c.key, c.defaultValue), c.expected) << c.key;
}

TEST_F(IniTest, ByteOrderMarksAreHonoured)
{
    const QString text = QStringLiteral("[Ü]\r\nName=Grüße\r\n");
    // The byte order mark comes first, then two bytes for each UTF-16 unit, low byte first here
    // and high byte first in the other array: ü (0x00FC) becomes FC 00 or 00 FC.
    QByteArray utf16le("\xFF\xFE");
    for (QChar c : text) utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray utf16be("\xFE\xFF");
    for (QChar c : text) utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    // The last entry has no mark and is not valid UTF-8, so its bytes must be read as single-byte
    // characters. Its literal is split after \xDF because the following e is a hex digit and would
    // otherwise be taken into the escape.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"utf8", text.toUtf8()},
                 {"utf8bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
                 {"utf16le", utf16le},
                 {"utf16be", utf16be},
                 {"ansi", QByteArray("[\xDC]\r\nName=Gr\xFC\xDF" "e\r\n")}};
    for (const auto &c : cases) {
        TMyIniFile ini(WriteFile(c.bytes, QString::fromLatin1(c.name) + ".ini"));
        // Asks for "ü" although the file says [Ü], so matching without regard to case must also
        // work beyond ASCII, after decoding.
        EXPECT_EQ(ini.ReadString("ü", "name", ""), QStringLiteral("Grüße")) << c.name;
    }
}

TEST_F(IniTest, WritesChangeTheFileInPlace)
{
    const QString path = WriteFile(
        "; kept comment\r\n"
        "[Foreign]\r\n"
        "Key=untouched\r\n"
        "\r\n"
        "[Load]\r\n"
        "SourceFile=old.xls\r\n"
        "Unknown=kept too\r\n"
        "\r\n"
        "[Tail]\r\n"
        "x=1\r\n");
    TMyIniFile ini(path);
    // Finds the key in spite of its different case, then replaces the whole line, so the file
    // takes on the caller's spelling "sourcefile".
    ini.WriteString("load", "sourcefile", "new.xlsx");
    // A new key goes after the last key of its section, ahead of the blank line that separates it
    // from [Tail].
    ini.WriteString("Load", "Added", "v");
    // The section doesn't exist yet, so it is added at the end of the file; the two writes after
    // it must find it there instead of adding it again.
    ini.WriteInteger("New", "Count", -5);
    ini.WriteBool("New", "On", true);
    ini.WriteBool("New", "Off", false);
    EXPECT_EQ(ReadFile(path),
              "; kept comment\r\n"
              "[Foreign]\r\n"
              "Key=untouched\r\n"
              "\r\n"
              "[Load]\r\n"
              "sourcefile=new.xlsx\r\n"
              "Unknown=kept too\r\n"
              "Added=v\r\n"
              "\r\n"
              "[Tail]\r\n"
              "x=1\r\n"
              "[New]\r\n"
              "Count=-5\r\n"
              "On=1\r\n"
              "Off=0\r\n");
}

TEST_F(IniTest, WriteKeepsTheByteOrderMarkAndWritesUtf8Otherwise)
{
    const QString marked = WriteFile(QByteArray("\xEF\xBB\xBF[A]\r\nk=1\r\n"), "marked.ini");
    TMyIniFile(marked).WriteString("A", "k", "ä");
    EXPECT_EQ(ReadFile(marked), QByteArray("\xEF\xBB\xBF[A]\r\nk=\xC3\xA4\r\n"));

    // A lone E4 is ä in the single-byte encoding. Writing j converts the whole file, so the
    // untouched line k changes from E4 to C3 A4 as well; otherwise the file would mix two
    // encodings. No mark is added.
    const QString ansi = WriteFile(QByteArray("[A]\r\nk=\xE4\r\n"), "ansi.ini");
    TMyIniFile(ansi).WriteString("A", "j", "ö");
    EXPECT_EQ(ReadFile(ansi), QByteArray("[A]\r\nk=\xC3\xA4\r\nj=\xC3\xB6\r\n"));

    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // The write adds five units, k = v CR LF, of two bytes each: 12 + 10 = 22.
    QByteArray le("\xFF\xFE[\0A\0]\0\r\0\n\0", 12);
    const QString wide = WriteFile(le, "wide.ini");
    TMyIniFile(wide).WriteString("A", "k", "v");
    EXPECT_EQ(ReadFile(wide), QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22));
}

TEST_F(IniTest, CreatesMissingFileAndRefusesUnwritable)
{
    const QString path = Dir.filePath("fresh.xlf");
    TMyIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "k", "d"), "d");
    EXPECT_FALSE(QFile::exists(path));  // reading creates nothing
    ini.WriteString("A", "k", "v");
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=v\r\n");
    // Creating the object for a path in a missing folder raises nothing; the error comes with the
    // write. The try block is there because the message is checked too, not just the type.
    TMyIniFile bad(Dir.filePath("no/such/folder/x.ini"));
    try {
        bad.WriteString("A", "k", "v");
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_TRUE(e.Message().startsWith("Unable to write to ")) << e.Message().toStdString();
    }
}

TEST_F(IniTest, LongValuesComeBackWhole)
{
    const QString path = Dir.filePath("long.xlf");
    TMyIniFile ini(path);
    // 400,000 characters make any fixed read buffer show up as a shortened value.
    const QString longValue(400000, QLatin1Char('q'));
    ini.WriteString("Fields", "DestFields", longValue);
    EXPECT_EQ(ini.ReadString("Fields", "DestFields", ""), longValue);
}

TEST_F(IniTest, LineBreaksInValuesCannotInjectKeysOrSections)
{
    const QString path = Dir.filePath("inject.xlf");
    TMyIniFile ini(path);
    // Each CR LF pair in the value becomes one blank. Written as it is, the value would start a
    // section [B] with a key x when read again.
    ini.WriteString("A", "k", "one\r\n[B]\r\nx=two");
    EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
    EXPECT_EQ(ini.ReadString("A", "k", ""), "one [B] x=two");
}

TEST_F(IniTest, SectionAndKeyListings)
{
    const QString path = WriteFile(
        "[One]\r\nA=1\r\nb=\"two\"\r\na=dup\r\n;c=comment\r\nnoequals\r\n[Empty]\r\n[one]\r\nZ=9\r\n[Two]\r\nk=v\r\n");
    TMyIniFile ini(path);
    // A repeated section name is listed once, in the spelling of its first occurrence, and an
    // empty section is listed too.
    EXPECT_EQ(ini.ReadSections(), QStringList({"One", "Empty", "Two"}));
    // The second "a" is left out as a duplicate of A, and neither the comment nor the line without
    // "=" counts as a key.
    EXPECT_EQ(ini.ReadSection("ONE"), QStringList({"A", "b"}));
    EXPECT_EQ(ini.ReadSectionValues("One"), QStringList({"A=1", "b=two"}));
    const struct {
        const char *section, *key;
        // SectionExists needs at least one key: [Empty] yields false although ReadSections lists
        // it. Z stands in the second [one], which lookups don't reach, so it doesn't exist for
        // them.
        bool sectionExists, valueExists;
    } cases[] = {{"One", "a", true, true},     {"one", "B", true, true},    {"One", "Z", true, false},
                 {"Empty", "x", false, false}, {"Two", "K", true, true},     {"Three", "k", false, false}};
    for (const auto &c : cases) {
        EXPECT_EQ(ini.SectionExists(c.section), c.sectionExists) << c.section;
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.valueExists) << c.section << "/" << c.key;
    }
}

TEST_F(IniTest, DeleteKeyAndEraseSection)
{
    const QString path = WriteFile("[A]\r\nk=1\r\nK=2\r\nj=3\r\n[B]\r\nk=4\r\n[a]\r\nk=5\r\n");
    TMyIniFile ini(path);
    // Must remove k=1, K=2 and also k=5 in the later [a]. With only the first match gone, the next
    // one would become the first and the key would still read as 2.
    ini.DeleteKey("a", "K");
    EXPECT_EQ(ini.ReadString("A", "k", "gone"), "gone");
    EXPECT_EQ(ini.ReadString("B", "k", ""), "4");
    EXPECT_EQ(ReadFile(path), "[A]\r\nj=3\r\n[B]\r\nk=4\r\n[a]\r\n");
    // Removes both sections named A, whatever their case; a remaining [a] would otherwise take the
    // place of the erased one.
    ini.EraseSection("A");
    EXPECT_EQ(ReadFile(path), "[B]\r\nk=4\r\n");
    // Deleting something absent must leave the bytes as they are.
    const QByteArray before = ReadFile(path);
    ini.DeleteKey("B", "missing");
    ini.EraseSection("Missing");
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(IniTest, TwoObjectsOnOneFileSeeEachOthersWrites)
{
    const QString path = Dir.filePath("shared.xlf");
    TMyIniFile writer(path);
    TMyIniFile reader(path);
    // This read comes before the write on purpose: an object that kept what it had read would
    // still answer "none" afterwards.
    EXPECT_EQ(reader.ReadString("S", "k", "none"), "none");
    writer.WriteString("S", "k", "v");
    EXPECT_EQ(reader.ReadString("S", "k", "none"), "v");
}

// A read scope serves its file from its first reading: a change made behind its back (another
// program) is not seen until the scope ends, while a write through the INI classes is. Other files
// and other threads read the disk as always.
TEST_F(IniTest, ReadScopeReadsItsFileOnce)
{
    const QString path = WriteFile("[S]\r\nk=first\r\n");
    const QString other = WriteFile("[S]\r\nk=other\r\n", QStringLiteral("other.xlf"));
    const TMyIniFile ini(path);
    const TMyIniFile otherIni(other);
    {
        const TIniReadScope scope(path);
        // The first read loads the document that the scope then serves, so it has to come before
        // the file is changed on disk.
        EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
        WriteFile("[S]\r\nk=behind its back\r\n");
        WriteFile("[S]\r\nk=other changed\r\n", QStringLiteral("other.xlf"));
        EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
        EXPECT_EQ(otherIni.ReadString("S", "k", ""), "other changed");
        QString onAnotherThread;
        // Joined at once, so the thread runs while the scope is open here. It gets the disk
        // content because a scope applies to the thread that created it.
        std::thread([&] { onAnotherThread = ini.ReadString("S", "k", ""); }).join();
        EXPECT_EQ(onAnotherThread, "behind its back");
        {
            const TIniReadScope inner(path);  // adds nothing: the outer scope keeps the document
            EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
        }
        EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
        // A write starts from what the file holds now, so the other program's key survives it.
        WriteFile("[S]\r\nk=behind its back\r\nadded=by them\r\n");
        // The written document replaces the one the scope was serving, so the reads below see both
        // the new k and the key added on disk.
        TMyIniFile(path).WriteString("S", "k", "written");
        EXPECT_EQ(ini.ReadString("S", "k", ""), "written");
        EXPECT_EQ(ini.ReadString("S", "added", ""), "by them");
        EXPECT_EQ(ReadFile(path), QByteArray("[S]\r\nk=written\r\nadded=by them\r\n"));
    }
    WriteFile("[S]\r\nk=after\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "after");
    // A missing file reads as empty inside a scope too, and a scope of a file not yet there sees it
    // once it is written through the INI classes.
    const QString missing = Dir.filePath(QStringLiteral("missing.xlf"));
    const TIniReadScope scope(missing);
    EXPECT_EQ(TMyIniFile(missing).ReadString("S", "k", "none"), "none");
    TMyIniFile(missing).WriteString("S", "k", "made");
    EXPECT_EQ(TMyIniFile(missing).ReadString("S", "k", "none"), "made");
}

TEST(IniDocumentTest, TextWithoutFinalLineBreakGetsOne)
{
    // Bare LF line ends come out as CR LF. An empty text stays empty and does not gain a line
    // break.
    TIniDocument doc = TIniDocument::FromText("[A]\nk=v");
    EXPECT_EQ(doc.Text(), "[A]\r\nk=v\r\n");
    EXPECT_EQ(TIniDocument::FromText("").Text(), "");
}

TEST(IntegerTextTest, Table)
{
    // Hexadecimal covers the full 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is
    // one above the int maximum and fails. Blanks are not trimmed, and a sign may precede the $:
    // -$10 is -16.
    const struct {
        const char *text;
        bool ok;
        int value;
    } cases[] = {{"0", true, 0},          {"-7", true, -7},          {"+7", true, 7},
                 {"$ff", true, 255},      {"0X1f", true, 31},        {"$FFFFFFFF", true, -1},
                 {"2147483647", true, 2147483647}, {"2147483648", false, 0}, {"", false, 0},
                 {"$", false, 0},         {"1e3", false, 0},         {" 1", false, 0},
                 {"12abc", false, 0},     {"-$10", true, -16}};
    for (const auto &c : cases) {
        int value = 0;
        EXPECT_EQ(TryTextToInt(QString::fromLatin1(c.text), value), c.ok) << c.text;
        // The value is compared on success alone; the zeros in the failing rows are fillers and
        // promise nothing about the output argument.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
