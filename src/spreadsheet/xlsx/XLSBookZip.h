#pragma once
// An entry of a zip archive opened by name: the stream a package part is parsed from.
#include "spreadsheet/xlsx/XLSZip.h"
#include "spreadsheet/xlsx/xpPXMLSource.h"

#include <memory>

class TXLSOwnerStream : public TXpSource {
public:
    TXLSOwnerStream(std::unique_ptr<TXLSZipEntryReader> entry, const QString &name)
        : FEntry(std::move(entry)), FName(name) {}

    const QString &Name() const override { return FName; }
    std::int64_t ReadBytes(char *buffer, std::int64_t maxBytes) override { return FEntry->Read(buffer, maxBytes); }
    std::uint64_t Size() const { return FEntry->Size(); }
    // Reads the whole entry into memory (for small parts kept as bytes).
    QByteArray ReadAll();

private:
    std::unique_ptr<TXLSZipEntryReader> FEntry;
    QString FName;
};
