/*
 * Turns XML bytes from a TXpSource into calls of BeginTag, EndTag, Comment and
 * ProcessingInstruction, holding one sliding buffer instead of the whole document. Parse loops
 * over text and markup; a token cut by the end of the buffer leaves FPos in place, and after
 * Refill it is scanned again from its start. Text and attribute values are decoded in place, which
 * works because decoding can't lengthen them, and attribute values are views into the buffer, so
 * they hold only until the next Refill. Open elements and namespace bindings are kept as copies in
 * their own stacks, because they must outlive the bytes they came from.
 */
#include "spreadsheet/xlsx/xpPXML.h"

#include "frame/base/UException.h"

#include <algorithm>
#include <cstring>

namespace {

// memchr for the short spans of markup (values, cell texts): the first bytes are looked at
// directly, where a call would cost more than the search; the rest goes to memchr.
inline const char *FindByte(const char *p, std::size_t n, char c)
{
    const std::size_t head = n < 16 ? n : 16;
    for (std::size_t i = 0; i < head; ++i)
        if (p[i] == c) return p + i;
    return n > head ? static_cast<const char *>(std::memchr(p + head, c, n - head)) : nullptr;
}

// The first '&' or CR (the two bytes that text and attribute values can not be copied over as
// they are), or none; looked for as FindByte does.
inline const char *FindReferenceOrCr(const char *p, std::size_t n)
{
    const std::size_t head = n < 16 ? n : 16;
    for (std::size_t i = 0; i < head; ++i)
        if (p[i] == '&' || p[i] == '\r') return p + i;
    if (n <= head) return nullptr;
    const char *amp = static_cast<const char *>(std::memchr(p + head, '&', n - head));
    // The CR search ends at the '&' already found, so the answer is the earlier of the two: with
    // '&' at 40 and a CR at 50 the limit is 40, no CR is seen and 40 is answered.
    const std::size_t limit = amp ? static_cast<std::size_t>(amp - p) : n;
    const char *cr = static_cast<const char *>(std::memchr(p + head, '\r', limit - head));
    return cr ? cr : amp;
}

// Copies n bytes from src to dst (dst <= src) with XML's end-of-line rule: CR LF and a lone CR
// become LF. Answers the bytes written.
std::size_t CopyLineEnds(const char *src, std::size_t n, char *dst)
{
    const char *const end = src + n;
    char *const start = dst;
    while (src < end) {
        const char *cr = static_cast<const char *>(std::memchr(src, '\r', static_cast<std::size_t>(end - src)));
        const char *stop = cr ? cr : end;
        const std::size_t plain = static_cast<std::size_t>(stop - src);
        // The ranges may overlap when dst is only a few bytes behind src, hence memmove. "a", CR,
        // LF, "b" takes four bytes and leaves three.
        if (dst != src) std::memmove(dst, src, plain);
        dst += plain;
        if (!cr) break;
        *dst++ = '\n';
        src = cr + 1;
        if (src < end && *src == '\n') ++src;
    }
    return static_cast<std::size_t>(dst - start);
}

// Splits at the first colon, so "a:b:c" has the prefix "a" and the local name "b:c".
std::size_t ColonIn(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] == ':') return i;
    return std::string_view::npos;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Folds A to Z only; other bytes, including those of multi-byte UTF-8 characters, must be equal.
bool AsciiEqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Writes the code point as UTF-8 at out and answers the bytes written; code points XML does not
// allow become U+FFFD.
std::size_t PutUtf8(char *out, std::uint32_t cp)
{
    // Zero also marks "&#0;", whose replacement takes three bytes for the four of the reference.
    // The result is shorter than its reference in the longer forms too ("&#x10000;" is nine bytes
    // for four), and DecodeInPlace depends on that.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // U+20AC, for example, gives E2 (0xE0 | 2), 82 (0x80 | 2) and AC (0x80 | 0x2C).
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// The replacement of one reference "&name;" (name without & and ;), written at out; false when
// the reference is not one this tokenizer knows (it then stays as written).
bool DecodeReference(std::string_view name, char *out, std::size_t &written)
{
    if (name.size() >= 2 && name[0] == '#') {
        std::uint32_t cp = 0;
        // Just the lower-case "x" starts a hexadecimal number; in "#X41" the "X" fails the digit
        // test and the reference is refused.
        const bool hex = name[1] == 'x';
        const std::size_t first = hex ? 2 : 1;
        // "#x" without digits is refused here; a lone "#" fails the size test above and matches
        // none of the names below.
        if (first >= name.size()) return false;
        for (std::size_t i = first; i < name.size(); ++i) {
            const char c = name[i];
            std::uint32_t digit;
            if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
            else if (hex && c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
            cp = cp * (hex ? 16 : 10) + digit;
            // With the clamp the largest value a round can reach is 0x110000 * 16 + 15 =
            // 17,825,807, far below the 32-bit limit however many digits follow. PutUtf8 then
            // turns the clamped value into U+FFFD.
            if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range without overflowing
        }
        written = PutUtf8(out, cp);
        return true;
    }
    char c;
    if (name == "lt") c = '<';
    else if (name == "gt") c = '>';
    else if (name == "amp") c = '&';
    else if (name == "apos") c = '\'';
    else if (name == "quot") c = '"';
    else return false;
    out[0] = c;
    written = 1;
    return true;
}

// Bounds how far back ConsumeText looks for a reference cut by the end of the buffer.
// DecodeInPlace allows 20 bytes more, so it accepts references of up to 32 bytes, counting "&" and
// ";".
constexpr std::size_t LongestReference = 12;  // "&#x0010FFFF;" and the like

}  // namespace

// Compares the whole name byte for byte. Unknown names share XpNsOther, so two different unknown
// vocabularies can't be told apart by the result; the transitional and strict forms keep separate
// values.
TXpNamespace XpNamespaceOf(std::string_view uri)
{
    if (uri == "http://schemas.openxmlformats.org/spreadsheetml/2006/main") return XpNsSpreadsheetMain;
    if (uri == "http://purl.oclc.org/ooxml/spreadsheetml/main") return XpNsSpreadsheetStrict;
    // Workbooks written by pre-release versions of the 2007 format use the main vocabulary under
    // these names.
    if (uri == "http://schemas.microsoft.com/office/excel/2006/main" || uri == "http://schemas.microsoft.com/office/excel/2006/2")
        return XpNsSpreadsheetMain;
    if (uri == "http://schemas.openxmlformats.org/officeDocument/2006/relationships") return XpNsOfficeRelationships;
    if (uri == "http://purl.oclc.org/ooxml/officeDocument/relationships") return XpNsStrictRelationships;
    if (uri == "http://schemas.openxmlformats.org/package/2006/relationships") return XpNsPackageRelationships;
    if (uri == "http://schemas.openxmlformats.org/package/2006/content-types") return XpNsContentTypes;
    if (uri == "http://schemas.openxmlformats.org/markup-compatibility/2006") return XpNsMarkupCompatibility;
    if (uri == "http://www.w3.org/XML/1998/namespace") return XpNsXml;
    return uri.empty() ? XpNsNone : XpNsOther;
}

// FAttributes is cleared and filled again for each start tag; clear keeps the capacity, so tags
// with up to 255 attributes cause no allocation.
TXpReadXML::TXpReadXML() { FAttributes.reserve(255); }
TXpReadXML::~TXpReadXML() = default;

QString TXpReadXML::GetLocalName() const { return Utf8(FLocalName); }

QString TXpReadXML::GetQualifiedName() const
{
    return FPrefix.empty() ? Utf8(FLocalName) : Utf8(FPrefix) + QLatin1Char(':') + Utf8(FLocalName);
}

QString TXpReadXML::GetContent() const { return Utf8(Text()); }

// The first match in document order wins. found, which may be null, tells a missing attribute from
// one with an empty value, as both give an empty view. The view points into the parse buffer and
// must be copied if it is needed after the callback.
std::string_view TXpReadXML::AttributeValue(TXpNamespace ns, std::string_view local, bool *found) const
{
    for (const TXpAttribute &a : FAttributes) {
        if (a.Namespace == ns && a.LocalName == local) {
            if (found) *found = true;
            return a.Value;
        }
    }
    if (found) *found = false;
    return {};
}

// Throws in every case, so callers carry on without a return after it. The line is the one counted
// so far; for an error inside a start tag that is the line where the tag begins, because
// HandleStartTag adds the tag's own line breaks after the scan.
void TXpReadXML::Fail(const QString &message) const
{
    QString place = FSourceName.isEmpty() ? QString() : FSourceName + QStringLiteral(", ");
    throw Exception(place + QStringLiteral("line %1: ").arg(FLine) + message);
}

// Acts on the xml declaration alone. A missing or empty encoding passes, and the bytes are then
// read as UTF-8, as they are everywhere else here.
void TXpReadXML::ProcessingInstruction()
{
    if (FLocalName != "xml") return;
    bool found = false;
    const std::string_view encoding = AttributeValue(XpNsNone, "encoding", &found);
    if (found && !encoding.empty() && !AsciiEqualNoCase(encoding, "utf-8"))
        Fail(QStringLiteral("Unsupported encoding of xml: \"") + Utf8(encoding) + QStringLiteral("\". Must be utf-8"));
}

// Resets the parse state first, so one object can read several sources in turn. The answer counts
// the bytes taken from the source, which can be more than were parsed when FStop ends the loop
// early.
std::uint64_t TXpReadXML::Parse(TXpSource &source)
{
    FSource = &source;
    FSourceName = source.Name();
    FBuffer.resize(2 * ChunkSize);
    FLength = FPos = 0;
    FEof = FStop = FRootSeen = FRootClosed = false;
    FBytesRead = 0;
    FLine = 1;
    FOpen.clear();
    FOpenNames.clear();
    FBindings.clear();
    FDefaultNamespace = XpNsNone;
    ResetText();
    FLastWasStart = false;

    // A source may hand out very few bytes at a time, and CheckStart needs three to recognise a
    // byte order mark. Refill answers false at the end, so a shorter source doesn't loop for ever.
    while (FLength < 4 && Refill()) {
    }
    CheckStart();
    while (!FStop) {
        const char *base = FBuffer.data();
        const char *lt = FPos < FLength && base[FPos] == '<' ? base + FPos : FindByte(base + FPos, FLength - FPos, '<');
        if (!lt) {
            // Without a "<" the rest of the buffer is text, but it is final only at the end of the
            // source; until then ConsumeText may hold back its last bytes.
            ConsumeText(FLength, FEof);
            if (FEof) break;
            Refill();
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(lt - base);
        // The "<" ends the text, so nothing after it can complete a reference or a CR LF and the
        // piece is final. FPos stands on the "<" afterwards.
        if (at > FPos) ConsumeText(at, true);
        // Nine bytes is the length of "<![CDATA[" and of "<!DOCTYPE"; with fewer, a cut opening
        // would be taken for unknown markup below. At the end of the source a shorter rest such as
        // "</a>" goes on.
        if (FLength - FPos < 9 && !FEof) {
            Refill();
            continue;
        }
        const std::string_view rest(FBuffer.data() + FPos, FLength - FPos);
        const char second = rest.size() >= 2 ? rest[1] : '\0';
        std::size_t end = std::string_view::npos;
        if (second == '/') {
            const char *gt = FindByte(rest.data() + 2, rest.size() - 2, '>');
            if (gt) {
                end = static_cast<std::size_t>(gt - rest.data());
                // FPos moves after the handler, which finds the name by counting from FPos.
                HandleEndTag(FPos + end);
                FPos += end + 1;
            }
        } else if (second != '?' && second != '!') {
            // ScanStartTag answers a position in the buffer, while the other branches measure end
            // from FPos; that is why FPos is set here and added to elsewhere.
            end = ScanStartTag();
            if (end != std::string_view::npos) {
                HandleStartTag(end);
                FPos = end + 1;
            }
        } else if (second == '?') {
            end = rest.find("?>", 2);
            if (end != std::string_view::npos) {
                HandleProcessingInstruction(FPos + end);
                FPos += end + 2;
            }
        } else if (rest.starts_with("<!--")) {
            // Searching from byte 4 keeps the dashes of the opening from serving as the closing,
            // as they would in "<!-->".
            end = rest.find("-->", 4);
            if (end != std::string_view::npos) {
                // The gathered text and FLastWasStart are left alone, so a comment doesn't split
                // text: "a<!--x-->b" reaches EndTag as "ab".
                CountLines(FPos, FPos + end);
                FComment = rest.substr(4, end - 4);
                Comment();
                FPos += end + 3;
            }
        } else if (rest.starts_with("<![CDATA[")) {
            end = rest.find("]]>", 9);
            if (end != std::string_view::npos) {
                if (FOpen.empty()) Fail(QStringLiteral("Syntax error in XML: a CDATA section outside the document element"));
                CountLines(FPos, FPos + end);
                // The content goes in without decoding references, so "&lt;" in a CDATA section
                // stays four characters.
                AppendRaw(FPos + 9, end - 9);
                FPos += end + 3;
            }
        } else {
            if (rest.size() >= 9 && rest.starts_with("<!DOCTYPE"))
                Fail(QStringLiteral("XML with a document type declaration (DOCTYPE) is not supported"));
            Fail(QStringLiteral("Syntax error in XML: unknown markup \"<!\""));
        }
        if (end == std::string_view::npos) {
            // The error waits for a scan made after FEof is set. A Refill that finds the end just
            // sets the flag, and the next round meets the same unfinished token here.
            if (FEof) Fail(QStringLiteral("Unexcpected end of file in XML"));
            Refill();
        }
    }
    // A parse ended by FStop may leave elements open, so the checks for completeness apply to a
    // full run.
    if (!FStop) {
        if (!FRootSeen) Fail(QStringLiteral("Syntax error in XML: can not find \"<\""));
        if (!FOpen.empty()) Fail(QStringLiteral("Unexcpected end of file in XML"));
    }
    FSource = nullptr;
    return FBytesRead;
}

// Brings more bytes into the buffer, keeping what is not consumed yet (and the gathered text).
bool TXpReadXML::Refill()
{
    if (FEof) return false;
    // Active text starts before FPos and must survive until its EndTag, so it decides what is
    // kept. Markup skipped inside that text, such as a comment, is kept and moved with it.
    const std::size_t keep = FTextActive ? FTextStart : FPos;
    if (keep > 0) {
        std::memmove(FBuffer.data(), FBuffer.data() + keep, FLength - keep);
        FLength -= keep;
        FPos -= keep;
        if (FTextActive) FTextStart -= keep;
    }
    // FLength is now what is still needed. If less than a chunk is free the buffer at least
    // doubles: 1.5 chunks kept in a buffer of 2 give a buffer of 4. The token limit is tested just
    // before growing, so a token over the limit passes while the buffer still has room.
    if (FBuffer.size() - FLength < ChunkSize) {
        if (FLength > FMaxTokenSize)
            Fail(QStringLiteral("an XML tag or text is longer than %1 bytes").arg(FMaxTokenSize));
        FBuffer.resize(std::max(FBuffer.size() * 2, FLength + ChunkSize));
    }
    const std::int64_t got = FSource->ReadBytes(FBuffer.data() + FLength, static_cast<std::int64_t>(FBuffer.size() - FLength));
    // Zero and negative answers both end the input; Parse then fails if a token or an element is
    // still open.
    if (got <= 0) {
        FEof = true;
        return false;
    }
    FLength += static_cast<std::size_t>(got);
    FBytesRead += static_cast<std::uint64_t>(got);
    return true;
}

// Looks at the first bytes before any markup. A zero among the first two reveals UTF-16 without a
// byte order mark, where "<" is stored with a zero byte beside it. The UTF-8 mark is skipped here
// because ConsumeText would reject it as text outside the document element.
void TXpReadXML::CheckStart()
{
    const auto *b = reinterpret_cast<const unsigned char *>(FBuffer.data());
    if (FLength >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) || b[0] == 0 || b[1] == 0))
        Fail(QStringLiteral("XML in UTF-16 is not supported; the part must be UTF-8"));
    if (FLength >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) FPos = 3;
}

void TXpReadXML::CountLines(std::size_t from, std::size_t to)
{
    for (const char *p = FBuffer.data() + from, *end = FBuffer.data() + to; p < end; ++p) FLine += *p == '\n';
}

// Runs at every start and end tag, so EndTag sees the text since the last tag: in "<a>x<b/>y</a>"
// the end of a gets "y", with FTextIsLeaf false.
void TXpReadXML::ResetText()
{
    FTextActive = false;
    FTextIsLeaf = false;
    FTextStart = FTextLength = 0;
}

// Takes the text from FPos up to end. When more bytes are still to come, a reference cut by the
// end of the buffer ("&am") is left for the next round.
void TXpReadXML::ConsumeText(std::size_t end, bool final)
{
    // If the buffer ends in "x &am", the window is 5 and the "&" is at 2, so end moves back by 3
    // and "x " is taken. Looking at the last few bytes only keeps a stray "&" further back from
    // holding up the text.
    if (!final) {
        const std::size_t window = std::min(end - FPos, LongestReference);
        const std::string_view tail(FBuffer.data() + end - window, window);
        const std::size_t amp = tail.rfind('&');
        if (amp != std::string_view::npos && tail.find(';', amp) == std::string_view::npos) end -= window - amp;
        // a CR that ends the bytes read so far may be the first half of a CR LF
        else if (end > FPos && FBuffer[end - 1] == '\r') --end;
    }
    // Reached when all that was left is a held-back piece; FPos stays on it and Parse refills.
    if (end <= FPos) return;
    // Lines are counted before decoding, which overwrites these bytes and could add line feeds
    // from "&#10;".
    CountLines(FPos, end);
    if (FOpen.empty()) {
        for (std::size_t i = FPos; i < end; ++i)
            if (!IsSpace(FBuffer[i])) Fail(QStringLiteral("Syntax error in XML: text outside the document element"));
        FPos = end;
        return;
    }
    if (!FTextActive) {
        FTextActive = true;
        FTextStart = FPos;
        FTextLength = 0;
    }
    // A later piece goes directly behind the text gathered so far, closing the gap left by decoded
    // references or skipped markup. That place is never after FPos, as DecodeInPlace requires.
    FTextLength += DecodeInPlace(FPos, end - FPos, FTextStart + FTextLength);
    FPos = end;
}

// Joins a CDATA section to the text around it. When it is the first piece, the text starts right
// after the opening, so nothing has to move unless a CR LF shortens it.
void TXpReadXML::AppendRaw(std::size_t from, std::size_t length)
{
    if (!FTextActive) {
        FTextActive = true;
        FTextStart = from;
        FTextLength = 0;
    }
    FTextLength += CopyLineEnds(FBuffer.data() + from, length, FBuffer.data() + FTextStart + FTextLength);
}

// Decodes references in FBuffer[from, from + length) and applies the end-of-line rule (CR LF
// and a lone CR become LF; a CR written as "&#13;" stays), writing the result at to (to <= from;
// neither lengthens). Answers the length written.
std::size_t TXpReadXML::DecodeInPlace(std::size_t from, std::size_t length, std::size_t to)
{
    char *buf = FBuffer.data();
    const char *src = buf + from;
    const char *const end = src + length;
    char *dst = buf + to;
    const char *special = FindReferenceOrCr(src, length);
    // Most calls should end here: without "&" or CR the bytes move as one block, or stay put when
    // source and target are the same.
    if (!special) {
        if (dst != src) std::memmove(dst, src, length);
        return length;
    }
    while (special) {
        const std::size_t plain = static_cast<std::size_t>(special - src);
        if (dst != src) std::memmove(dst, src, plain);
        dst += plain;
        src = special;
        if (*src == '\r') {
            *dst++ = '\n';
            ++src;
            if (src < end && *src == '\n') ++src;
        } else {
            const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(end - src), LongestReference + 20);
            const void *semi = std::memchr(src + 1, ';', window - 1);
            std::size_t written = 0;
            char decoded[4];
            // "a&lt;b" becomes "a<b". An unknown reference gives up just its "&" and the search
            // goes on from the next byte, so in "&x&lt;" the name "x&lt" is refused but the "&lt;"
            // inside is still decoded, giving "&x<".
            if (semi && DecodeReference(std::string_view(src + 1, static_cast<std::size_t>(static_cast<const char *>(semi) - src - 1)), decoded, written)) {
                std::memcpy(dst, decoded, written);
                dst += written;
                src = static_cast<const char *>(semi) + 1;
            } else {
                *dst++ = '&';
                ++src;
            }
        }
        special = FindReferenceOrCr(src, static_cast<std::size_t>(end - src));
    }
    const std::size_t rest = static_cast<std::size_t>(end - src);
    if (dst != src) std::memmove(dst, src, rest);
    dst += rest;
    return static_cast<std::size_t>(dst - (buf + to));
}

// Scans the start tag at FPos in one pass: its name, its attributes (values not yet decoded) and
// whether it is empty. Answers the position of its ">", or npos when the tag runs past the bytes
// read so far (nothing is changed then, so the scan can be repeated after a refill).
std::size_t TXpReadXML::ScanStartTag()
{
    const char *buf = FBuffer.data();
    const std::size_t end = FLength;
    std::size_t i = FPos + 1;
    // Kept in a local and handed over at the end, so a tag scanned twice because of a refill
    // doesn't count its lines twice.
    std::uint32_t lines = 0;
    while (i < end && !IsSpace(buf[i]) && buf[i] != '/' && buf[i] != '>') {
        if (buf[i] == '<') Fail(QStringLiteral("Syntax error in XML: \"<\" inside a tag"));
        ++i;
    }
    if (i >= end) return std::string_view::npos;
    FScanNameEnd = i;
    FAttributes.clear();
    auto skipSpace = [&] {
        while (i < end && IsSpace(buf[i])) {
            if (buf[i] == '\n') ++lines;
            ++i;
        }
        return i < end;
    };
    for (;;) {
        if (!skipSpace()) return std::string_view::npos;
        const char c = buf[i];
        if (c == '>') {
            FScanEmpty = false;
            break;
        }
        if (c == '/') {
            // With "/" as the last byte it can't be told yet whether ">" follows.
            if (i + 1 >= end) return std::string_view::npos;
            if (buf[i + 1] != '>') Fail(QStringLiteral("Syntax error in XML: \"/\" inside a tag"));
            FScanEmpty = true;
            // Steps on to the ">", so the answer is its position for empty and ordinary tags
            // alike.
            ++i;
            break;
        }
        if (c == '<') Fail(QStringLiteral("Syntax error in XML: \"<\" inside a tag"));
        const std::size_t nameStart = i;
        while (i < end && !IsSpace(buf[i]) && buf[i] != '=' && buf[i] != '>' && buf[i] != '/' && buf[i] != '<') ++i;
        if (i >= end) return std::string_view::npos;
        const std::string_view name(buf + nameStart, i - nameStart);
        if (!skipSpace()) return std::string_view::npos;
        if (buf[i] != '=') Fail(QStringLiteral("Syntax error in XML: attribute \"%1\" has no value").arg(Utf8(name)));
        ++i;
        if (!skipSpace()) return std::string_view::npos;
        const char quote = buf[i];
        if (quote != '"' && quote != '\'')
            Fail(QStringLiteral("Syntax error in XML: the value of attribute \"%1\" is not quoted").arg(Utf8(name)));
        const std::size_t valueStart = ++i;
        // Going from quote to quote lets a value contain ">", which a plain search for the end of
        // the tag would stop at.
        const char *close = FindByte(buf + valueStart, end - valueStart, quote);
        if (!close) return std::string_view::npos;
        const std::size_t valueEnd = static_cast<std::size_t>(close - buf);
        TXpAttribute attribute;
        const std::size_t colon = ColonIn(name);
        if (colon == std::string_view::npos) {
            attribute.LocalName = name;
        } else {
            attribute.Prefix = name.substr(0, colon);
            attribute.LocalName = name.substr(colon + 1);
        }
        attribute.Value = std::string_view(buf + valueStart, valueEnd - valueStart);
        FAttributes.push_back(attribute);
        i = valueEnd + 1;
    }
    FScanLines = lines;
    return i;
}

// Reads attributes from a range known to be complete, so running out of bytes is an error here and
// not a reason to refill as in ScanStartTag. For the same reason values can be decoded at once.
// With instruction set, "<" is allowed in values.
void TXpReadXML::ParseAttributes(std::size_t from, std::size_t to, bool instruction)
{
    FAttributes.clear();
    char *buf = FBuffer.data();
    std::size_t i = from;
    for (;;) {
        while (i < to && IsSpace(buf[i])) ++i;
        if (i >= to) break;
        const std::size_t nameStart = i;
        while (i < to && !IsSpace(buf[i]) && buf[i] != '=') ++i;
        const std::string_view name(buf + nameStart, i - nameStart);
        while (i < to && IsSpace(buf[i])) ++i;
        if (i >= to || buf[i] != '=' || name.empty())
            Fail(QStringLiteral("Syntax error in XML: attribute \"%1\" has no value").arg(Utf8(name)));
        ++i;
        while (i < to && IsSpace(buf[i])) ++i;
        if (i >= to || (buf[i] != '"' && buf[i] != '\''))
            Fail(QStringLiteral("Syntax error in XML: the value of attribute \"%1\" is not quoted").arg(Utf8(name)));
        const char quote = buf[i];
        const std::size_t valueStart = ++i;
        const void *close = std::memchr(buf + valueStart, quote, to - valueStart);
        if (!close) Fail(QStringLiteral("Syntax error in XML: the value of attribute \"%1\" is not closed").arg(Utf8(name)));
        const std::size_t valueEnd = static_cast<std::size_t>(static_cast<const char *>(close) - buf);
        if (!instruction && std::memchr(buf + valueStart, '<', valueEnd - valueStart))
            Fail(QStringLiteral("Syntax error in XML: \"<\" in the value of attribute \"%1\"").arg(Utf8(name)));
        const std::size_t decoded = DecodeInPlace(valueStart, valueEnd - valueStart, valueStart);
        TXpAttribute attribute;
        const std::size_t colon = ColonIn(name);
        if (colon == std::string_view::npos) {
            attribute.LocalName = name;
        } else {
            attribute.Prefix = name.substr(0, colon);
            attribute.LocalName = name.substr(colon + 1);
        }
        attribute.Value = std::string_view(buf + valueStart, decoded);
        FAttributes.push_back(attribute);
        // Continues from the closing quote as it was found; a value shortened by decoding leaves
        // stale bytes before that quote, and they must not be read as names.
        i = valueEnd + 1;
    }
}

// An attribute without a prefix is in no namespace, even where a default one is declared; that
// default is for elements. Searching from the back lets an inner declaration hide an outer one
// with the same prefix. An undeclared prefix gives XpNsUnbound instead of an error.
TXpNamespace TXpReadXML::Resolve(std::string_view prefix, bool isElement) const
{
    if (prefix.empty()) return isElement ? FDefaultNamespace : XpNsNone;
    for (auto it = FBindings.rbegin(); it != FBindings.rend(); ++it)
        if (it->Prefix == prefix) return it->Namespace;
    if (prefix == "xml") return XpNsXml;
    return XpNsUnbound;
}

// Takes two passes because a declaration may stand after the attribute that uses it, as in a tag
// with "r:id" before "xmlns:r". Prefixes are copied into the bindings, since the buffer moves
// while the element is open.
void TXpReadXML::DeclareNamespaces(int depth)
{
    for (TXpAttribute &a : FAttributes) {
        if (a.Prefix.empty() && a.LocalName == "xmlns") {
            FBindings.push_back({std::string(), XpNamespaceOf(a.Value), depth});
            FDefaultNamespace = FBindings.back().Namespace;
            // Marks the declaration itself, so a lookup of ordinary attributes under XpNsNone
            // doesn't find "xmlns".
            a.Namespace = XpNsOther;
        } else if (a.Prefix == "xmlns") {
            FBindings.push_back({std::string(a.LocalName), XpNamespaceOf(a.Value), depth});
            a.Namespace = XpNsOther;
        }
    }
    for (TXpAttribute &a : FAttributes)
        if (!a.Prefix.empty() && a.Prefix != "xmlns") a.Namespace = Resolve(a.Prefix, false);
}

void TXpReadXML::HandleStartTag(std::size_t gt)
{
    FLine += FScanLines;
    char *buf = FBuffer.data();
    const std::string_view name(buf + FPos + 1, FScanNameEnd - FPos - 1);
    if (name.empty()) Fail(QStringLiteral("Syntax error in XML: a tag without a name"));
    const bool empty = FScanEmpty;
    (void)gt;

    if (FOpen.empty()) {
        if (FRootClosed) Fail(QStringLiteral("Syntax error in XML: more than one document element"));
        FRootSeen = true;
    }
    // Tested before the push, so exactly FMaxDepth elements may be open at once.
    if (static_cast<int>(FOpen.size()) >= FMaxDepth)
        Fail(QStringLiteral("XML elements nested deeper than %1 levels").arg(FMaxDepth));

    // values are decoded only now that the whole tag is there: a tag cut by the end of the
    // buffer is scanned again after the refill and must still be as written
    for (TXpAttribute &a : FAttributes) {
        const std::size_t from = static_cast<std::size_t>(a.Value.data() - buf);
        a.Value = std::string_view(a.Value.data(), DecodeInPlace(from, a.Value.size(), from));
    }
    // The root has depth 1. This equals the size of FOpen once the element is pushed, and
    // PopElement uses that size to find the bindings to drop.
    const int depth = static_cast<int>(FOpen.size()) + 1;
    if (!FAttributes.empty()) DeclareNamespaces(depth);

    const std::size_t colon = ColonIn(name);
    FPrefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    FLocalName = colon == std::string_view::npos ? name : name.substr(colon + 1);
    // Must come after DeclareNamespaces, because an element may use a prefix or default namespace
    // that it declares itself.
    FNamespace = Resolve(FPrefix, true);

    OpenElement open;
    // Names lie end to end in one string and are found by offset, which stays valid when the
    // string grows: with "a" and "bc" open it holds "abc", and "bc" has offset 1 and length 2.
    open.NameOffset = static_cast<std::uint32_t>(FOpenNames.size());
    open.NameLength = static_cast<std::uint32_t>(name.size());
    open.PrefixLength = static_cast<std::uint32_t>(FPrefix.size());
    open.Namespace = FNamespace;
    FOpenNames.append(name);
    FOpen.push_back(open);

    ResetText();
    FLastWasStart = true;
    BeginTag();
    if (empty) {
        // An empty tag reports its end like "<a></a>": leaf text of length zero and no attributes.
        // The element is popped after EndTag, so it still counts as open during both callbacks.
        FTextIsLeaf = true;
        FAttributes.clear();
        EndTag();
        FLastWasStart = false;
        ResetText();
        PopElement();
    }
}

void TXpReadXML::HandleEndTag(std::size_t gt)
{
    const char *buf = FBuffer.data();
    std::size_t nameStart = FPos + 2;
    std::size_t nameEnd = gt;
    while (nameEnd > nameStart && IsSpace(buf[nameEnd - 1])) --nameEnd;
    const std::string_view name(buf + nameStart, nameEnd - nameStart);
    if (FOpen.empty()) Fail(QStringLiteral("Syntax error in XML: end tag </%1> without a start tag").arg(Utf8(name)));
    const OpenElement open = FOpen.back();
    const std::string_view expected(FOpenNames.data() + open.NameOffset, open.NameLength);
    // Compares the name as written, prefix included, so a different prefix for the same namespace
    // doesn't match.
    if (name != expected)
        Fail(QStringLiteral("Syntax error in XML: end tag </%1> does not match start tag <%2>").arg(Utf8(name), Utf8(expected)));

    const std::size_t colon = open.PrefixLength ? open.PrefixLength : std::string_view::npos;
    FPrefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
    FLocalName = colon == std::string_view::npos ? name : name.substr(colon + 1);
    // Taken from the stack, as resolved at the start tag, which saves a second search through the
    // bindings.
    FNamespace = open.Namespace;
    FAttributes.clear();

    // True when no other element came between the start and end tags; comments and processing
    // instructions don't change it.
    FTextIsLeaf = FLastWasStart;
    EndTag();
    FLastWasStart = false;
    ResetText();

    PopElement();
}

// Forgets the innermost open element and the namespaces it declared.
void TXpReadXML::PopElement()
{
    // Read before the pop, while it still equals the depth stored with this element's bindings.
    const int depth = static_cast<int>(FOpen.size());
    FOpenNames.resize(FOpen.back().NameOffset);
    FOpen.pop_back();
    if (!FBindings.empty() && FBindings.back().Depth == depth) {
        while (!FBindings.empty() && FBindings.back().Depth == depth) FBindings.pop_back();
        // The default namespace is looked up again among the bindings left. If b inside a declares
        // its own default, closing b at depth 2 removes that binding and a's default applies
        // again; with none left it is XpNsNone.
        FDefaultNamespace = XpNsNone;
        for (auto it = FBindings.rbegin(); it != FBindings.rend(); ++it)
            if (it->Prefix.empty()) {
                FDefaultNamespace = it->Namespace;
                break;
            }
    }
    if (FOpen.empty()) FRootClosed = true;
}

// end is the position of "?>". Attributes are parsed for the target "xml" alone, since the content
// of other instructions need not have that form and would raise an error. Gathered text is
// untouched, so it continues after the instruction.
void TXpReadXML::HandleProcessingInstruction(std::size_t end)
{
    CountLines(FPos, end);
    const char *buf = FBuffer.data();
    std::size_t targetEnd = FPos + 2;
    while (targetEnd < end && !IsSpace(buf[targetEnd])) ++targetEnd;
    FPrefix = {};
    FLocalName = std::string_view(buf + FPos + 2, targetEnd - FPos - 2);
    FNamespace = XpNsNone;
    if (FLocalName == "xml") ParseAttributes(targetEnd, end, true);
    else FAttributes.clear();
    ProcessingInstruction();
    FAttributes.clear();
}
