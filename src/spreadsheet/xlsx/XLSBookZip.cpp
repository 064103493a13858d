#include "spreadsheet/xlsx/XLSBookZip.h"

QByteArray TXLSOwnerStream::ReadAll()
{
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(FEntry->Size()));
    std::int64_t filled = 0;
    while (filled < bytes.size()) {
        const std::int64_t got = FEntry->Read(bytes.data() + filled, bytes.size() - filled);
        if (got <= 0) break;
        filled += got;
    }
    bytes.truncate(static_cast<qsizetype>(filled));
    return bytes;
}
