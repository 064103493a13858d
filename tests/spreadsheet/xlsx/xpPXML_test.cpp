// The streaming XML tokenizer: events, text decoding, chunk boundaries and hostile input.
#include "spreadsheet/xlsx/xpPXML.h"

#include "frame/base/UException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hands out at most Step bytes per read, so that every position can be a chunk boundary.
class TrickleSource : public TXpSource {
public:
    TrickleSource(std::string bytes, std::size_t step) : FBytes(std::move(bytes)), FStep(step) {}
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) override
    {
        // For 10 bytes and a step of 7 the reads give 7, 3 and then 0, and 0 is what the reader
        // sees at the end. A step of 0 would look like an empty document.
        const std::size_t count = std::min({FStep, FBytes.size() - FPos, static_cast<std::size_t>(maxBytes)});
        std::memcpy(buffer, FBytes.data() + FPos, count);
        FPos += count;
        return static_cast<std::int64_t>(count);
    }
    const QString &Name() const override { return FName; }

private:
    std::string FBytes;
    std::size_t FStep;
    std::size_t FPos = 0;
    // The error tests expect each message to start with this name.
    QString FName = QStringLiteral("part.xml");
};

// Writes every event as text: "<name a=v>" for a start tag, "</name:text>" for an end tag.
class Recorder : public TXpReadXML {
public:
    // Grows over the whole parse, so comparing one string checks the kind, order and content of
    // the events together.
    std::string Log;

protected:
    void BeginTag() override
    {
        // The prefix is written for start tags but not for end tags, so <x:b/> is logged as
        // "<x:b></b>".
        Log += "<" + std::string(HasPrefix() ? std::string(Prefix()) + ":" : "") + std::string(LocalName());
        for (int i = 0; i < AttributeCount(); ++i) {
            const TXpAttribute &a = Attribute(i);
            Log += " " + (a.Prefix.empty() ? "" : std::string(a.Prefix) + ":") + std::string(a.LocalName) + "=" + std::string(a.Value);
        }
        Log += ">";
    }
    // HasContent decides whether the colon appears. An element with child elements is expected to
    // have no text of its own, so <a>x<b>y</b>z</a> ends in plain "</a>".
    void EndTag() override { Log += "</" + std::string(LocalName()) + (HasContent() ? ":" + std::string(Text()) : "") + ">"; }
};

// Parses with a fresh Recorder and source, so no state passes from one step size to the next. The
// default step is larger than the documents used here, leaving the size of a read to the parser.
std::string Events(const std::string &xml, std::size_t step = 1 << 20)
{
    Recorder r;
    TrickleSource source(xml, step);
    r.Parse(source);
    return r.Log;
}

// A parse that succeeds returns "no error", which then fails the caller's search for a message and
// shows up in its output. Only Exception is caught; another type would reach the test framework.
QString ErrorOf(const std::string &xml, std::size_t step = 1 << 20)
{
    try {
        Events(xml, step);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("no error");
}

struct EventCase {
    const char *name;
    std::string xml;
    std::string events;
};

// The expected logs fix the decoding rules. References that can not be resolved stay as typed, but
// &#0; turns into the replacement character. Line ends are folded in the raw input before
// references are decoded: in "a\r\r\nb" the first CR is a line end and CR LF the second, giving
// two LF, while "&#13;\n" keeps its CR. A comment between CR and LF parts them, so they count as
// two line ends.
const EventCase kEventCases[] = {
    {"empty element with attribute", "<c r='A1'/>", "<c r=A1></c>"},
    {"text of a leaf", "<t>abc</t>", "<t></t:abc>"},
    {"predefined references", "<t>&lt;b&gt; &amp; x&quot;&apos;</t>", "<t></t:<b> & x\"'>"},
    {"numeric references", "<t>a&#10;b&#x41;&#228;</t>", "<t></t:a\nbA\xC3\xA4>"},
    {"ampersand without semicolon stays", "<t>AT&T</t>", "<t></t:AT&T>"},
    {"unknown reference stays as written", "<t>&nbsp;x</t>", "<t></t:&nbsp;x>"},
    {"invalid code point becomes replacement", "<t>&#0;</t>", "<t></t:\xEF\xBF\xBD>"},
    {"whitespace around equals", "<c r = \"A1\"  s=\n'3' />", "<c r=A1 s=3></c>"},
    {"greater-than inside a quoted value", "<a v='x>y'/>", "<a v=x>y></a>"},
    {"comment inside text is joined", "<t>ab<!--x-->cd</t>", "<t></t:abcd>"},
    {"CDATA is text", "<t>a<![CDATA[<b>&amp;]]>c</t>", "<t></t:a<b>&amp;c>"},
    {"text after a child is not the parent's", "<a>x<b>y</b>z</a>", "<a><b></b:y></a>"},
    {"trailing whitespace after root", "<a/>\n  \n", "<a></a>"},
    {"declaration and BOM", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>", "<a></a>"},
    {"lower-case encoding", "<?xml version='1.0' encoding='utf-8'?><a/>", "<a></a>"},
    {"prefixed names", "<x:a xmlns:x='u'><x:b/></x:a>", "<x:a xmlns:x=u><x:b></b></a>"},
    {"references in attribute values", "<a v='1&lt;2&#x20;&amp;'/>", "<a v=1<2 &></a>"},
    // line ends: raw CR LF and a lone CR read as LF, a CR written as a reference stays
    {"CR LF in text", "<t>a\r\nb\r\n</t>", "<t></t:a\nb\n>"},
    {"lone CR in text", "<t>\ra\rb\r</t>", "<t></t:\na\nb\n>"},
    {"CR CR LF in text", "<t>a\r\r\nb</t>", "<t></t:a\n\nb>"},
    {"LF CR in text", "<t>a\n\rb</t>", "<t></t:a\n\nb>"},
    {"CR reference stays", "<t>a&#13;\nb&#xD;&#10;</t>", "<t></t:a\r\nb\r\n>"},
    {"CR LF beside references", "<t>&amp;\r\n&lt;\r</t>", "<t></t:&\n<\n>"},
    {"CR LF in CDATA", "<t><![CDATA[a\r\nb\rc]]></t>", "<t></t:a\nb\nc>"},
    {"CR and LF split by a comment", "<t>a\r<!--x-->\nb</t>", "<t></t:a\n\nb>"},
    {"CR LF in an attribute value", "<a v='x\r\ny'/>", "<a v=x\ny></a>"},
};

class TokenizerEvents : public ::testing::TestWithParam<EventCase> {};

// A step of 1 puts a boundary between any two bytes: inside CR LF, a reference, "]]>" or a
// multi-byte character. The larger steps cut the same input at other places, with several bytes at
// hand each time.
TEST_P(TokenizerEvents, SameEventsWhateverTheChunkBoundaries)
{
    const EventCase &c = GetParam();
    EXPECT_EQ(Events(c.xml), c.events);
    for (std::size_t step : {1u, 2u, 3u, 7u}) EXPECT_EQ(Events(c.xml, step), c.events) << "read in pieces of " << step;
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerEvents, ::testing::ValuesIn(kEventCases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "CR LF
                             // in text" becomes CR_LF_in_text. Two cases that differ only in
                             // punctuation would end up with the same name, which the framework
                             // refuses.
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

struct ErrorCase {
    const char *name;
    std::string xml;
    const char *message;  // a part of the expected message
};

// The texts are compared letter by letter, so they must follow the tokenizer's own wording. The
// UTF-16 inputs pass an explicit length, 10 and 8 bytes, because a string made from the bare
// literal would end at its first zero byte.
const ErrorCase kErrorCases[] = {
    {"no tag at all", "   ", "Syntax error in XML: can not find \"<\""},
    {"foreign encoding", "<?xml version='1.0' encoding='windows-1252'?><a/>",
     "Unsupported encoding of xml: \"windows-1252\". Must be utf-8"},
    {"utf16 with BOM", std::string("\xFF\xFE<\0a\0/\0>\0", 10), "UTF-16"},
    {"utf16 without BOM", std::string("<\0a\0/\0>\0", 8), "UTF-16"},
    {"doctype", "<!DOCTYPE a [<!ENTITY x 'y'>]><a>&x;</a>", "DOCTYPE"},
    {"unclosed root", "<a><b></b>", "Unexcpected end of file in XML"},
    {"cut inside a tag", "<a><b x='1", "Unexcpected end of file in XML"},
    {"mismatched end tag", "<a><b></a></b>", "end tag </a> does not match start tag <b>"},
    {"end tag without start", "<a/></b>", "without a start tag"},
    {"two roots", "<a/><b/>", "more than one document element"},
    {"unquoted value", "<a v=1/>", "is not quoted"},
    {"attribute without value", "<a v/>", "has no value"},
    {"text outside root", "<a/>junk", "text outside the document element"},
    {"lt inside a tag", "<a <b/>", "\"<\" inside a tag"},
};

class TokenizerErrors : public ::testing::TestWithParam<ErrorCase> {};

// Reads byte by byte and then in large pieces, since an error must be the same wherever the input
// is cut. Besides its wording, each message must open with the source name and a line.
TEST_P(TokenizerErrors, FailWithClearMessage)
{
    const ErrorCase &c = GetParam();
    for (std::size_t step : {std::size_t(1), std::size_t(1) << 20}) {
        const QString message = ErrorOf(c.xml, step);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        EXPECT_TRUE(message.startsWith(QStringLiteral("part.xml, line "))) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenizerErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(Tokenizer, LongCellTextAcrossManyChunksIsKeptWhole)
{
    std::string text;
    for (int i = 0; i < 32767; ++i) text += static_cast<char>('a' + i % 26);
    // 40000 % 32767 is 7233, a place well inside the text. Five letters give way to the five bytes
    // of "&amp;", so the input stays 32767 bytes long, while the expected text holds one "&" there
    // and has 32763.
    text.replace(40000 % 32767, 5, "&amp;");
    std::string expected = text;
    expected.replace(40000 % 32767, 5, "&");
    std::string xml = "<sst>";
    for (int i = 0; i < 5; ++i) xml += "<si><t>" + text + "</t></si>";
    xml += "</sst>";
    // One <si> element takes 32783 bytes, 15 more than a step of 32768, so the cuts fall at a
    // different place in each of the five copies.
    for (std::size_t step : {std::size_t(1000), std::size_t(32768), std::size_t(65535), std::size_t(1) << 20}) {
        const std::string log = Events(xml, step);
        std::string want = "<sst>";
        for (int i = 0; i < 5; ++i) want += "<si><t></t:" + expected + "></si>";
        want += "</sst>";
        EXPECT_EQ(log, want) << "pieces of " << step;
    }
}

TEST(Tokenizer, TokenBeyondTheLimitFailsInsteadOfGrowingForever)
{
    Recorder r;
    // Must be set before Parse. The text of 300000 bytes is three times this limit, and arrives in
    // pieces of 4096, so the token has to be refused while it is still growing.
    r.SetMaxTokenSize(100000);
    TrickleSource source("<a>" + std::string(300000, 'x') + "</a>", 4096);
    try {
        r.Parse(source);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("longer than 100000 bytes"))) << e.Message().toStdString();
    }
}

// The elements are never closed, so a parser without a depth limit would report the end of the
// file instead. Expecting the nesting message shows that the limit is reached before the input
// runs out.
TEST(Tokenizer, DeepNestingFailsFast)
{
    std::string xml;
    for (int i = 0; i < 100000; ++i) xml += "<a>";
    const QString message = ErrorOf(xml);
    EXPECT_TRUE(message.contains(QStringLiteral("nested deeper than"))) << message.toStdString();
}

// Each entity refers ten times to the one before it, so lol9 would expand to 10^9 copies of "lol",
// about 3 GB. The error must name DOCTYPE, which means the declaration itself is refused.
TEST(Tokenizer, BillionLaughsIsRefusedBeforeAnyExpansion)
{
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        xml += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) xml += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
        xml += "\">";
    }
    xml += "]><lolz>&lol9;</lolz>";
    EXPECT_TRUE(ErrorOf(xml).contains(QStringLiteral("DOCTYPE")));
}

// Namespaces are resolved, so the same element reads alike whatever prefix the writer chose.
TEST(Tokenizer, NamespacesResolveWhateverThePrefix)
{
    class NsRecorder : public TXpReadXML {
    public:
        std::vector<std::pair<int, std::string>> Seen;
        std::vector<int> IdNamespaces;

    protected:
        void BeginTag() override
        {
            Seen.emplace_back(Namespace(), std::string(LocalName()));
            // Namespace declarations are reported as attributes too, so only those named "id" are
            // collected.
            for (int i = 0; i < AttributeCount(); ++i)
                if (Attribute(i).LocalName == "id") IdNamespaces.push_back(Attribute(i).Namespace);
        }
    };
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Both documents say the same thing: the first through a default namespace and r:, the second
    // through x: and rel:. The sheet element relies on declarations made on its parent, so the
    // scope is tested along with the prefix.
    for (const std::string &xml :
         {"<workbook xmlns='" + main + "' xmlns:r='" + rel + "'><sheet r:id='1'/></workbook>",
          "<x:workbook xmlns:x='" + main + "' xmlns:rel='" + rel + "'><x:sheet rel:id='1'/></x:workbook>"}) {
        NsRecorder r;
        TXpMemorySource source(QByteArray::fromStdString(xml));
        r.Parse(source);
        // Asserted first because the next lines index into Seen.
        ASSERT_EQ(r.Seen.size(), 2u);
        EXPECT_EQ(r.Seen[0], std::make_pair(int(XpNsSpreadsheetMain), std::string("workbook")));
        EXPECT_EQ(r.Seen[1], std::make_pair(int(XpNsSpreadsheetMain), std::string("sheet")));
        EXPECT_EQ(r.IdNamespaces, std::vector<int>{XpNsOfficeRelationships});
    }
}

TEST(Tokenizer, LineNumbersInErrors)
{
    EXPECT_TRUE(ErrorOf("<a>\n<b>\n\n</c></a>").contains(QStringLiteral("line 4:")));
}

}  // namespace
