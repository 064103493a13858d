/*
 * Reads, previews, measures and writes files by name, with each call opening the file itself. Text
 * from the start of a file goes through TBlockTextReader or DecodeWithEncoding in the detected
 * encoding, while the tail is read as raw bytes and taken as UTF-8. SplitLines and JoinLines bring
 * line ends to CR LF. Most failures to open raise EInOutError, but ReadFileTail returns an empty
 * text and GetFileWriteError returns the reason.
 */
#include "frame/base/UFileUtil.h"

#include "frame/base/UBlockTextReader.h"
#include "frame/base/UCharsetUtil.h"
#include "frame/base/UException.h"
#include "frame/base/UTxtFileLineCounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

constexpr qint64 TailBytes = 1048576;
constexpr int LargePreviewChars = 100000;
const QString LineEnd = QStringLiteral("\r\n");
const QString PreviewGap = QStringLiteral("\r\n\r\n...\r\n\r\n\r\n");

QString DecodeWithEncoding(const QByteArray &bytes, const QString &encoding)
{
    if (encoding == EncodingUnicode) return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes);
    if (encoding == EncodingUnicodeBigEndian) return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes);
    // Any name but the two UTF-16 ones is tried as UTF-8 first. Stateless makes a character cut
    // off at the end count as an error instead of being held back: 63 61 66 E9 is no valid UTF-8,
    // so under "Ansi" it becomes "café" through windows-1252, while under "UTF-8" the damaged text
    // is returned.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError() || encoding == EncodingUtf8) return text;
    QStringDecoder ansi("windows-1252");
    return ansi.isValid() ? QString(ansi.decode(bytes)) : QString::fromLatin1(bytes);
}

QString JoinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) text += line + LineEnd;
    return text;
}

QStringList SplitLines(const QString &text)
{
    QString normalized = text;
    // CR LF goes first, or the next replacement would make two line ends of it. "a\r\n\r\n" splits
    // into "a", "" and "", and dropping the last piece leaves two lines; an empty text gives no
    // lines.
    normalized.replace(LineEnd, QStringLiteral("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

QString TrimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= ' ') --end;  // blanks and control characters
    return text.left(end);
}

}  // namespace

QString DetectFileEncoding(const QString &fileName)
{
    const QByteArray bom = ReadFileBOM(fileName);
    return bom.isEmpty() ? GuessEncodingWithoutBOM(fileName) : EncodingFromBOM(bom);
}

void ReadFirstLines(const QString &fileName, int n, QStringList &list, const QString &encodingName)
{
    list.clear();
    TBlockTextReader reader;
    reader.Open(fileName);
    // Must follow Open, which sets the encoding back to auto-detect. No line has been read yet, so
    // the new decoder starts at the first byte.
    reader.SetEncoding(encodingName);
    while (list.size() < n && reader.ReadLine()) list.append(TrimRight(reader.CurrentLine));
}

QString GetFirstLinesText(const QString &fileName, int n)
{
    QStringList lines;
    // The encoding is detected here because the reader's own auto-detect takes a file without a
    // mark as "Ansi", not as UTF-8 or UTF-16.
    ReadFirstLines(fileName, n, lines, DetectFileEncoding(fileName));
    return JoinLines(lines);
}

QString ReadFileTail(const QString &fileName, qint64 n)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const qint64 size = file.size();
    if (size > n) file.seek(size - n);
    QByteArray bytes = file.read(qMin(size, n));
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QString LastLinesOf(const QString &text, int n)
{
    const QStringList lines = SplitLines(text);
    // A short text comes back with its own line ends; a longer one is rebuilt with CR LF. Of 5
    // lines with n = 2, mid(3) keeps the fourth and fifth.
    if (n <= 0 || lines.size() <= n) return text;
    return JoinLines(lines.mid(lines.size() - n));
}

QString GetLastLinesText(const QString &fileName, int n) { return LastLinesOf(ReadFileTail(fileName, TailBytes), n); }

QString GetFirstChars(const QString &fileName, int n)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    // At most 4 bytes per character, and the byte-order mark.
    const QByteArray bytes = file.read(qint64(n) * 4 + 3);
    QString encoding = DetectFileEncoding(fileName);
    // The 3 extra bytes read above make room for the longest mark: n = 10 reads up to 43 bytes, so
    // 40 remain for the text.
    const QByteArray bom = ReadFileBOM(fileName);
    const QString text = DecodeWithEncoding(bytes.mid(bom.size()), encoding);
    // left counts UTF-16 units, so a character above U+FFFF uses up two of the n.
    return text.left(n);
}

QString GetFilePreviewText(const QString &fileName, qint64 lineCount)
{
    // With so few lines a single one can be huge, so the preview is limited by characters; reading
    // whole lines would bring in nearly all of the file.
    if (lineCount <= 2 && QFileInfo(fileName).size() > LargePreviewChars)
        return GetFirstChars(fileName, LargePreviewChars) + PreviewGap;
    if (lineCount > 100) return GetFirstLinesText(fileName, 80) + PreviewGap + GetLastLinesText(fileName, 20);
    return GetFirstLinesText(fileName, 100);
}

QString GetFileWriteError(const QString &fileName)
{
    QFile file(fileName);
    // Asked before opening, since opening creates a missing file; the answer picks the mode and
    // decides whether the CR LF is written.
    const bool existed = file.exists();
    // Append mode opens the file for writing without touching its content.
    if (!file.open(existed ? QIODevice::Append : QIODevice::WriteOnly)) return file.errorString();
    if (!existed && file.write("\r\n") != 2) return file.errorString();
    file.close();
    // Checked after close, which flushes the buffer: a full disk may show up only then.
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

qint64 CountFileLines(const QString &fileName) { return TTxtFileLineCounter(fileName).Count(); }

qint64 GetFileSizeBytes(const QString &fileName)
{
    QFile file(fileName);
    // Opening proves that the file can be read, which asking for its size alone would not.
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    return file.size();
}

QString FileSizeText(qint64 size, const TFormatSettings &settings)
{
    QString text;
    if (size < 1024) return QString::number(size) + QStringLiteral(" Bytes");
    // 1048576 gives "1.000" padded to 8 places, while 1048575 is still "1023.999 KB".
    if (size >= 1048576) text = QStringLiteral("%1").arg(double(size) / 1048576.0, 8, 'f', 3) + QStringLiteral(" MB");
    else text = QStringLiteral("%1").arg(double(size) / 1024.0, 3, 'f', 3) + QStringLiteral(" KB");
    // arg formats %1 with a point whatever the locale, so the point is the character to replace.
    // Byte counts returned earlier, having no decimals.
    text.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return text;
}

QString GetFileSizeText(const QString &fileName, const TFormatSettings &settings)
{
    return FileSizeText(GetFileSizeBytes(fileName), settings);
}

QString ExtractFileBaseName(const QString &fileName) { return RemoveFileExt(QFileInfo(fileName).fileName()); }

QString RemoveFileExt(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype point = name.lastIndexOf(QLatin1Char('.'));
    // Both are -1 when absent, so a plain name is returned whole. In "dir.d/file" the point at 3
    // lies before the slash at 5 and is left alone.
    if (point <= slash) return name;
    return name.left(point);
}

QDateTime GetFileModifiedTime(const QString &fileName) { return QFileInfo(fileName).lastModified().toLocalTime(); }

void WriteTextFile(const QString &text, const QString &fileName)
{
    if (fileName.isEmpty()) return;
    QFile file(fileName);
    const QByteArray bytes = (text + LineEnd).toUtf8();
    // flush is part of the test because write may only fill the buffer; without it a failure on
    // the way to the disk would go unnoticed when the file closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file.errorString()));
}

QString LoadTextFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    const QByteArray bom = ReadFileBOM(fileName);
    // "Ansi" does not rule out UTF-8 here: DecodeWithEncoding tries that first and turns to the
    // code page only for invalid bytes.
    const QString encoding = bom.isEmpty() ? EncodingAnsi : EncodingFromBOM(bom);
    return JoinLines(SplitLines(DecodeWithEncoding(bytes.mid(bom.size()), encoding)));
}

void ForceFolders(const QString &path)
{
    if (!path.isEmpty()) QDir().mkpath(path);
}

QString MessageNamingFile(const QString &fileName, const QString &message)
{
    const QString name = QFileInfo(fileName).fileName();
    // A message that quotes the full path contains the bare name too. For "data/a.txt", "Bad row"
    // becomes "data/a.txt: Bad row".
    if (name.isEmpty() || message.contains(name))
        return message;
    return fileName + QStringLiteral(": ") + message;
}
