/*
 * Turns text into bytes of the chosen encoding and writes them to the destination file. OpenFile
 * moves an earlier file aside, creates the new one and writes its mark; WriteText encodes and
 * writes each piece; AfterWork flushes and closes. FStream is set only once OpenFile has fully
 * succeeded, and the other methods tell by it whether a file is open.
 */
#include "frame/UFlatFileWriter.h"

#include "frame/base/UException.h"

#include <QFileInfo>

namespace {

// Windows-1252 characters 0x80 to 0x9F; 0 marks the five codes the code page leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Codes equal to their Windows-1252 byte pass unchanged; the rest are searched in the table, where
// index i stands for byte 0x80 + i. So U+20AC at index 0 gives 0x80, and U+0081, which is not in
// the table, gives "?".
char ToCp1252(char16_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<char>(ch);
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == ch)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

}  // namespace

TTextEncoding TextEncodingOfName(const QString &encodingName)
{
    if (encodingName.compare(QLatin1String("ANSI"), Qt::CaseInsensitive) == 0)
        return TTextEncoding::Ansi;
    // Matching by content lets "UTF-8 + BOM" share the encoding of "UTF-8"; only the mark differs.
    if (encodingName.isEmpty() || encodingName.contains(QLatin1String("UTF-8"), Qt::CaseInsensitive))
        return TTextEncoding::Utf8;
    if (encodingName.compare(QLatin1String("Unicode Big Endian"), Qt::CaseInsensitive) == 0)
        return TTextEncoding::Utf16BE;
    return TTextEncoding::Utf16LE;
}

// Compares whole names, so an unknown name, though encoded as UTF-16 little-endian, gets no mark.
QByteArray ByteOrderMarkOfName(const QString &encodingName)
{
    if (encodingName.compare(QLatin1String("UTF-8 + BOM"), Qt::CaseInsensitive) == 0)
        return QByteArray("\xEF\xBB\xBF", 3);
    if (encodingName.compare(QLatin1String("Unicode"), Qt::CaseInsensitive) == 0)
        return QByteArray("\xFF\xFE", 2);
    if (encodingName.compare(QLatin1String("Unicode Big Endian"), Qt::CaseInsensitive) == 0)
        return QByteArray("\xFE\xFF", 2);
    return {};
}

void EncodeText(const QString &text, TTextEncoding encoding, QByteArray &out)
{
    switch (encoding) {
    case TTextEncoding::Utf8:
        out += text.toUtf8();
        return;
    case TTextEncoding::Ansi:
        for (const QChar ch : text)
            out += ToCp1252(ch.unicode());
        return;
    case TTextEncoding::Utf16LE:
    case TTextEncoding::Utf16BE: {
        const bool bigEndian = encoding == TTextEncoding::Utf16BE;
        for (const QChar ch : text) {
            const char16_t unit = ch.unicode();
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            // U+20AC is written as 20 AC in big-endian order and as AC 20 in little-endian.
            // Surrogate pairs keep their order, each unit swapped on its own.
            out += bigEndian ? high : low;
            out += bigEndian ? low : high;
        }
        return;
    }
    }
}

QChar FirstUnencodableChar(const QString &text, TTextEncoding encoding)
{
    if (encoding != TTextEncoding::Ansi)
        return QChar();
    for (const QChar ch : text) {
        // A real "?" also encodes to "?", so it is excluded; for any other character that result
        // means the code page lacks it.
        if (ch != QLatin1Char('?') && ToCp1252(ch.unicode()) == '?')
            return ch;
    }
    return QChar();
}

TFlatFileWriter::~TFlatFileWriter() = default;

void TFlatFileWriter::OpenFile()
{
    ForceFileFolder();
    if (QFile::exists(ExpandedFileName)) {
        const QString backup = ExpandedFileName + QStringLiteral(".bak");
        // QFile::rename does not overwrite, so the old backup has to go first.
        if (QFile::exists(backup) && !QFile::remove(backup))
            throw EInOutError(QStringLiteral("Cannot delete file \"") + backup + QLatin1Char('"'));
        if (!QFile::rename(ExpandedFileName, backup))
            throw EInOutError(QStringLiteral("Cannot rename file \"") + ExpandedFileName +
                              QStringLiteral("\" to \"") + backup + QLatin1Char('"'));
    }
    // Held locally until the mark is written; if a step throws, the file is closed and FStream
    // stays as it was.
    auto stream = std::make_unique<QFile>(ExpandedFileName);
    if (!stream->open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("Cannot create file \"") + ExpandedFileName +
                          QStringLiteral("\". ") + stream->errorString());
    FEncoding = TextEncodingOfName(Encoding);
    const QByteArray mark = ByteOrderMarkOfName(Encoding);
    if (!mark.isEmpty() && stream->write(mark) != mark.size())
        throw EInOutError(QStringLiteral("Cannot write file \"") + ExpandedFileName +
                          QStringLiteral("\". ") + stream->errorString());
    FStream = std::move(stream);
}

void TFlatFileWriter::WriteText(const QString &text)
{
    if (!FStream)
        throw EInOutError(QStringLiteral("File not open: ") + ExpandedFileName);
    // EncodeText appends, so without this the previous text would be written again.
    FEncoded.clear();
    EncodeText(text, FEncoding, FEncoded);
    // A short write counts as a failure, as does the -1 that QFile returns on error.
    if (FStream->write(FEncoded) != FEncoded.size())
        throw EInOutError(QStringLiteral("Cannot write file \"") + ExpandedFileName +
                          QStringLiteral("\". ") + FStream->errorString());
}

void TFlatFileWriter::AfterWork()
{
    if (!FStream)
        return;
    // Taken out of the member first, so the writer counts as closed even if the flush throws, and
    // a second call does nothing.
    std::unique_ptr<QFile> stream = std::move(FStream);
    // QFile buffers writes, so a full disk may show only here; close returns no result to test.
    if (!stream->flush())
        throw EInOutError(QStringLiteral("Cannot write file \"") + ExpandedFileName +
                          QStringLiteral("\". ") + stream->errorString());
    stream->close();
}
