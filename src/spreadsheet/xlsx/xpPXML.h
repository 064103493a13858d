#pragma once
// Streaming XML tokenizer for the parts of an Open XML package. It reads UTF-8 bytes through a
// refillable buffer, cuts them into start tags, end tags, text, comments and processing
// instructions, and calls a virtual operation for each. Names, attribute values and text are
// slices of the buffer (valid only during the callback), so a sheet of a million rows is read
// without allocating per cell.
//
// What it accepts: well-formed UTF-8 XML without a document type declaration. Entity references
// (the five predefined ones and numeric ones) are decoded, line ends follow XML's end-of-line rule
// (CR LF and a lone CR read as LF; "&#13;" stays a CR), CDATA sections are text, comments
// between pieces of text do not cut the text, and every end tag must match its start tag. A
// DOCTYPE is refused outright, so no entity of any kind is ever expanded.
#include "spreadsheet/xlsx/xpPXMLSource.h"

#include <QString>
#include <cstdint>
#include <string>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator whose elements are left unset when a vector grows: the tokenizer's buffer is
// always written by a read before any of it is looked at, and zeroing it cost a short file more
// than reading it (every part's 128 KiB, touched page by page).
template <class T>
struct TXpUnsetAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = TXpUnsetAllocator<U>;
    };
    TXpUnsetAllocator() = default;
    template <class U>
    TXpUnsetAllocator(const TXpUnsetAllocator<U> &) noexcept {}
    template <class U>
    void construct(U *at) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(at)) U;
    }
    template <class U, class... Args>
    void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

// The namespaces that the readers tell apart; every other namespace is XpNsOther.
enum TXpNamespace : std::uint8_t {
    XpNsNone = 0,          // no namespace (unprefixed attributes, undeclared default namespace)
    XpNsOther,
    XpNsUnbound,           // a prefix that no declaration binds
    XpNsXml,               // the "xml" prefix
    XpNsSpreadsheetMain,   // SpreadsheetML, transitional (and its pre-release names)
    XpNsSpreadsheetStrict, // SpreadsheetML, strict
    XpNsOfficeRelationships,
    XpNsStrictRelationships,
    XpNsPackageRelationships,
    XpNsContentTypes,
    XpNsMarkupCompatibility,
};

TXpNamespace XpNamespaceOf(std::string_view uri);

struct TXpAttribute {
    std::string_view Prefix;
    std::string_view LocalName;
    std::string_view Value;  // decoded UTF-8
    TXpNamespace Namespace = XpNsNone;
};

class TXpReadXML {
public:
    static constexpr std::size_t ChunkSize = 65536;
    static constexpr std::size_t DefaultMaxTokenSize = 16 * 1024 * 1024;  // one tag, or the text of one element
    static constexpr int DefaultMaxDepth = 512;

    TXpReadXML();
    virtual ~TXpReadXML();
    TXpReadXML(const TXpReadXML &) = delete;
    TXpReadXML &operator=(const TXpReadXML &) = delete;

    void SetMaxTokenSize(std::size_t bytes) { FMaxTokenSize = bytes; }
    void SetMaxDepth(int depth) { FMaxDepth = depth; }

    // Reads the whole source; returns the number of bytes read. Errors raise Exception with the
    // source's name and the line.
    std::uint64_t Parse(TXpSource &source);
    // Ends the parse before the next tag (callable from a callback).
    void Stop() { FStop = true; }
    void Reset() { FStop = false; }

    // --- valid during a callback
    std::string_view LocalName() const { return FLocalName; }
    std::string_view Prefix() const { return FPrefix; }
    bool HasPrefix() const { return !FPrefix.empty(); }
    TXpNamespace Namespace() const { return FNamespace; }
    bool NameIs(TXpNamespace ns, std::string_view local) const { return FNamespace == ns && FLocalName == local; }
    QString GetLocalName() const;
    QString GetQualifiedName() const;
    int Depth() const { return static_cast<int>(FOpen.size()); }  // open elements, this one included in BeginTag

    int AttributeCount() const { return static_cast<int>(FAttributes.size()); }
    const TXpAttribute &Attribute(int index) const { return FAttributes[static_cast<std::size_t>(index)]; }
    // The decoded value of an attribute; found tells whether the tag has it.
    std::string_view AttributeValue(TXpNamespace ns, std::string_view local, bool *found = nullptr) const;

    // In EndTag: the decoded text of the element when it has no child elements (text split by
    // comments or CDATA sections is joined); empty otherwise.
    std::string_view Text() const { return FTextIsLeaf ? std::string_view(FBuffer.data() + FTextStart, FTextLength) : std::string_view(); }
    bool HasContent() const { return FTextIsLeaf && FTextLength > 0; }
    QString GetContent() const;
    std::string_view CommentText() const { return FComment; }
    std::uint32_t Line() const { return FLine; }
    const QString &SourceName() const { return FSourceName; }

    // An error at the current place: "<source>, line <n>: <message>".
    [[noreturn]] void Fail(const QString &message) const;

protected:
    virtual void BeginTag() {}
    virtual void EndTag() {}
    virtual void ProcessingInstruction();
    virtual void Comment() {}

private:
    struct OpenElement {
        std::uint32_t NameOffset;
        std::uint32_t NameLength;
        std::uint32_t PrefixLength;  // 0 without prefix; the name is "prefix:local"
        TXpNamespace Namespace;
    };
    struct Binding {
        std::string Prefix;
        TXpNamespace Namespace;
        int Depth;
    };

    bool Refill();
    void ConsumeText(std::size_t end, bool final);
    void AppendRaw(std::size_t from, std::size_t length);
    void ResetText();
    std::size_t ScanStartTag();
    void HandleStartTag(std::size_t gt);
    void HandleEndTag(std::size_t gt);
    void HandleProcessingInstruction(std::size_t end);
    void PopElement();
    void ParseAttributes(std::size_t from, std::size_t to, bool instruction);
    void DeclareNamespaces(int depth);
    TXpNamespace Resolve(std::string_view prefix, bool isElement) const;
    std::size_t DecodeInPlace(std::size_t from, std::size_t length, std::size_t to);
    void CountLines(std::size_t from, std::size_t to);
    void CheckStart();

    TXpSource *FSource = nullptr;
    QString FSourceName;
    std::vector<char, TXpUnsetAllocator<char>> FBuffer;
    std::size_t FLength = 0;       // bytes of FBuffer in use
    std::size_t FPos = 0;          // next byte to scan
    bool FEof = false;
    bool FStop = false;
    bool FRootSeen = false;
    bool FRootClosed = false;
    std::uint64_t FBytesRead = 0;
    std::uint32_t FLine = 1;
    std::size_t FMaxTokenSize = DefaultMaxTokenSize;
    int FMaxDepth = DefaultMaxDepth;

    // the text gathered since the last tag, decoded, at FBuffer[FTextStart .. + FTextLength)
    bool FTextActive = false;
    bool FTextIsLeaf = false;
    bool FLastWasStart = false;
    std::size_t FTextStart = 0;
    std::size_t FTextLength = 0;

    std::string_view FLocalName;
    std::string_view FPrefix;
    TXpNamespace FNamespace = XpNsNone;
    std::string_view FComment;
    std::vector<TXpAttribute> FAttributes;
    std::size_t FScanNameEnd = 0;  // results of ScanStartTag
    bool FScanEmpty = false;
    std::uint32_t FScanLines = 0;

    std::string FOpenNames;
    std::vector<OpenElement> FOpen;
    std::vector<Binding> FBindings;
    TXpNamespace FDefaultNamespace = XpNsNone;
};
