/*
 * Delivers the bytes of a zip entry, either straight from its reader or through a read-ahead
 * worker, which can only be started while the entry is still at its beginning.
 */
#include "spreadsheet/xlsx/XLSBookZip.h"

QByteArray TXLSOwnerStream::ReadAll()
{
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(FEntry->Size()));
    std::int64_t filled = 0;
    // One read may deliver less than asked for, so reading goes on until the declared size is
    // reached or the data ends early.
    while (filled < bytes.size()) {
        const std::int64_t got = ReadBytes(bytes.data() + filled, bytes.size() - filled);
        if (got <= 0) break;
        filled += got;
    }
    bytes.truncate(static_cast<qsizetype>(filled));
    return bytes;
}

TXLSOwnerStream::~TXLSOwnerStream() { FReadAhead.reset(); }

void TXLSOwnerStream::ReadAheadMeasuring()
{
    if (!FReadAhead && FEntry->Position() == 0) FReadAhead = std::make_unique<TXLSReadAhead>(*FEntry, true);
}

std::int64_t TXLSOwnerStream::ReadBytes(char *buffer, std::int64_t maxBytes)
{
    if (!FReadAhead && FEntry->Position() == 0 && FEntry->Size() >= ReadAheadFrom)
        FReadAhead = std::make_unique<TXLSReadAhead>(*FEntry);
    const std::int64_t got = FReadAhead ? FReadAhead->ReadBytes(buffer, maxBytes) : FEntry->Read(buffer, maxBytes);
    // the worker leaves the entry alone once the read-ahead has reported the end
    if (!FEndSeen && (FReadAhead ? got == 0 : FEntry->AtEnd())) {
        // Set first so that further reads at the end do not repeat the warning.
        FEndSeen = true;
        if (FEntry->ChecksumDiffers()) FEntry->WarnChecksum();
    }
    return got;
}
