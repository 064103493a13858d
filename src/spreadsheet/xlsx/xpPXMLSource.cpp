/*
 * Feeds the tokenizer from memory or from a QIODevice, each read going on where the last one
 * ended.
 */
#include "spreadsheet/xlsx/xpPXMLSource.h"

#include "frame/base/UException.h"

#include <QIODevice>
#include <cstring>

std::int64_t TXpMemorySource::ReadBytes(char *buffer, std::int64_t maxBytes)
{
    const qsizetype count = std::min<qsizetype>(static_cast<qsizetype>(maxBytes), FBytes.size() - FPosition);
    if (count <= 0) return 0;
    std::memcpy(buffer, FBytes.constData() + FPosition, static_cast<std::size_t>(count));
    FPosition += count;
    return count;
}

std::int64_t TXpDeviceSource::ReadBytes(char *buffer, std::int64_t maxBytes)
{
    const qint64 got = FDevice.read(buffer, maxBytes);
    // QIODevice::read answers -1 on failure, which becomes an exception here so that callers see
    // just byte counts.
    if (got < 0) throw EInOutError(QStringLiteral("%1: %2").arg(FName, FDevice.errorString()));
    return got;
}
