#pragma once
// An entry of a zip archive opened by name: the stream a package part is parsed from.
#include "spreadsheet/xlsx/XLSReadAhead.h"
#include "spreadsheet/xlsx/XLSZip.h"
#include "spreadsheet/xlsx/xpPXMLSource.h"

#include <memory>

class TXLSOwnerStream : public TXpSource {
public:
    TXLSOwnerStream(std::unique_ptr<TXLSZipEntryReader> entry, const QString &name)
        : FEntry(std::move(entry)), FName(name) {}
    ~TXLSOwnerStream() override;

    const QString &Name() const override { return FName; }
    // A big entry is inflated ahead on a worker thread while the caller parses. At the end of the
    // data a checksum that does not match is warned about, in the caller's thread.
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) override;
    std::uint64_t Size() const { return FEntry->Size(); }
    // Inflates the entry ahead from its start, whatever its size, and measures the worksheet it holds
    // as it goes (see TXLSReadAhead); before the first read only. Raises std::system_error when no
    // thread can be had.
    void ReadAheadMeasuring();
    TXLSMeasuredExtent MeasureExtent() { return FReadAhead ? FReadAhead->MeasureExtent() : TXLSMeasuredExtent(); }
    void StopMeasuring()
    {
        if (FReadAhead) FReadAhead->StopMeasuring();
    }
    // Reads the whole entry into memory (for small parts kept as bytes).
    QByteArray ReadAll();

    static constexpr std::uint64_t ReadAheadFrom = std::uint64_t(4) << 20;

private:
    std::unique_ptr<TXLSZipEntryReader> FEntry;
    QString FName;
    std::unique_ptr<TXLSReadAhead> FReadAhead;  // destroyed first: its worker uses FEntry
    bool FEndSeen = false;
};
