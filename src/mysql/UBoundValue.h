#pragma once
// One value of a row as it is bound to a prepared statement. The text buffer keeps its capacity
// from row to row, so filling a value allocates nothing once the buffers have grown.
#include <QByteArray>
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
        Text = bytes;
    }
    // Bytes the value adds to the statement packet (value and its length prefix).
    qsizetype PacketBytes() const { return Kind == bvText || Kind == bvBytes ? Text.size() + 9 : 9; }

    TKind Kind = bvNull;
    qint64 Integer = 0;
    QByteArray Text;
};
