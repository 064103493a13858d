#pragma once
// One value of a row as it is bound to a prepared statement. A short text is kept inside the value
// itself, a longer one in a buffer that keeps its capacity from row to row, so filling a value
// allocates nothing once the buffers have grown; the values of a batch's thousands of rows then
// take no memory of their own from the heap, whose first writes to fresh pages (a page fault for
// every few dozen values) cost more than the whole conversion of the text.
#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

struct TBoundValue {
    enum TKind : unsigned char { bvNull, bvInteger, bvUnsigned, bvText, bvBytes };

    void SetNull() { Kind = bvNull; }
    void SetInteger(qint64 value)
    {
        Kind = bvInteger;
        Integer = value;
    }
    void SetUnsigned(quint64 value)
    {
        Kind = bvUnsigned;
        Integer = static_cast<qint64>(value);
    }
    // The text in UTF-8, the connection's character set. True when the text is ASCII, whose UTF-8
    // bytes are its own characters.
    bool SetText(QStringView text);
    // Raw bytes for binary columns.
    void SetBytes(const QByteArray &bytes)
    {
        Kind = bvBytes;
        Long = bytes;
        InlineSize = kInLong;
    }
    // The bytes of a text or bytes value; they stay where they are until the value is set again
    // or moved, so a statement may bind them.
    QByteArrayView Bytes() const
    {
        return InlineSize == kInLong ? QByteArrayView(Long) : QByteArrayView(Inline, InlineSize);
    }
    // Bytes the value adds to the statement packet (value and its length prefix).
    qsizetype PacketBytes() const { return Kind == bvText || Kind == bvBytes ? Bytes().size() + 9 : 9; }

    // The longest text kept inside the value: most cell texts (codes, names, numbers and dates
    // as text), and the value is 80 bytes.
    static constexpr int kInlineBytes = 46;

    qint64 Integer = 0;
    TKind Kind = bvNull;

private:
    static constexpr unsigned char kInLong = 0xFF;
    QByteArray Long;  // a longer text or bytes, when InlineSize is kInLong
    char Inline[kInlineBytes];
    unsigned char InlineSize = 0;
};
