#include "frame/base/UBlockTextReader.h"

#include "frame/base/UCharsetUtil.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"

#include <QRegularExpression>

namespace {

const QString AutoDetect = QStringLiteral("Auto Detect");

}  // namespace

void TBlockTextReader::Open(const QString &fileName)
{
    FileName = fileName;
    BOM = ReadFileBOM(fileName);
    FFile.close();
    FMemory.close();
    FFile.setFileName(fileName);
    if (!FFile.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, FFile.errorString()));
    Size = FFile.size();
    if (Size <= MaxInMemorySize) {
        FMemory.setData(FFile.readAll());
        FFile.close();
        FMemory.open(QIODevice::ReadOnly);
        FSource = &FMemory;
    } else {
        FSource = &FFile;
    }
    SetEncoding(AutoDetect);
    LineNumber = 0;
    SetPosition(0);
}

void TBlockTextReader::SetEncoding(const QString &name)
{
    EncodingName = (!name.isEmpty() && name != AutoDetect) ? name : EncodingFromBOM(BOM);
    TLog::GetGlobalLogger()->Debug(QStringLiteral("BlockTextReader EncodingName ") + EncodingName);
    ResetDecoder();
}

void TBlockTextReader::ResetDecoder()
{
    FAnsiFallback = false;
    if (EncodingName == EncodingUnicodeBigEndian) FDecoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf16BE);
    else if (EncodingName == EncodingUnicode) FDecoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf16LE);
    else if (EncodingName == EncodingUtf8) FDecoder = std::make_unique<QStringDecoder>(QStringDecoder::Utf8);
    else {
        // The ANSI code page of files written on Windows.
        FDecoder = std::make_unique<QStringDecoder>("windows-1252");
        if (!FDecoder->isValid()) FDecoder = std::make_unique<QStringDecoder>(QStringDecoder::Latin1);
    }
}

void TBlockTextReader::SetPosition(qint64 bytePosition)
{
    StartPosition = bytePosition;
    if (FSource) FSource->seek(bytePosition);
    FLines.clear();
    FLinesTaken = 0;
    FPending.clear();
    FFirstBlock = bytePosition == 0;
    ResetDecoder();
}

bool TBlockTextReader::HasMore() const
{
    return FLinesTaken < FLines.size() || !FPending.isEmpty() || (FSource && !FSource->atEnd());
}

bool TBlockTextReader::LoadBlock()
{
    if (!FSource || FSource->atEnd()) {
        if (FPending.isEmpty()) return false;
        // The file's last line has no line end.
        FLines = {FPending};
        FPending.clear();
        FLinesTaken = 0;
        return true;
    }
    const QByteArray bytes = FSource->read(ReadBlockSize);
    // The decoder keeps a character split at the block end for the next block.
    QString text = FPending + FDecoder->decode(bytes);
    FPending.clear();
    if (FFirstBlock) {
        FFirstBlock = false;
        const qsizetype firstBreak = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        const qsizetype mark = text.indexOf(QChar(0xFEFF));
        if (mark >= 0 && (firstBreak < 0 || mark < firstBreak)) text.remove(0, mark + 1);
    }
    const bool atEnd = FSource->atEnd();
    // Split at CR LF, LF and CR; the piece after the last line end is the start of a line that goes
    // on in the next block (a CR at the very end may be the first half of a CR LF).
    FLines.clear();
    FLinesTaken = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        if (c == QLatin1Char('\r') && i + 1 == text.size() && !atEnd) break;
        FLines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < text.size()) {
        if (atEnd) FLines.append(text.mid(start));
        else FPending = text.mid(start);
    }
    return !FLines.isEmpty() || HasMore();
}

bool TBlockTextReader::ReadLine()
{
    while (FLinesTaken >= FLines.size()) {
        if (!LoadBlock()) {
            CurrentLine.clear();
            return false;
        }
    }
    CurrentLine = FLines[FLinesTaken++];
    ++LineNumber;
    return true;
}
