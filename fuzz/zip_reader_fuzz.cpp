// Any bytes given to the zip reader open or raise Exception, and every entry of an opened archive
// reads to its end or raises Exception, within the inflation limits.
#include "frame/base/UException.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    TXLSZipLimits limits;
    limits.MaxEntrySize = 1 << 22;
    limits.MaxTotalInflated = 1 << 24;
    TXLSZipArchive zip;
    zip.SetLimits(limits);
    try {
        zip.OpenRead(&device);
        char buffer[4096];
        for (int i = 0; i < zip.Count(); ++i) {
            try {
                auto reader = zip.OpenEntry(i);
                while (reader->Read(buffer, sizeof buffer) > 0) {
                }
            } catch (const Exception &) {
            }
        }
    } catch (const Exception &) {
    }
    return 0;
}
