// Any bytes given to the .xlsx reader load into the model or raise Exception.
#include "frame/base/UException.h"
#include "spreadsheet/cells/XmManager.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // QBuffer reads through this pointer without copying, so bytes must outlive device.
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    TXLSZipLimits limits;
    // At most 4 MiB per entry and 16 MiB in total, so a small, highly compressed input can not
    // exhaust memory.
    limits.MaxEntrySize = 1 << 22;
    limits.MaxTotalInflated = 1 << 24;
    TXLSErrorManager errors;
    TXmManager model(&errors);
    TXLSReadXLSX reader(limits);
    try {
        // An exception skips EndRead; the half-filled model is local and simply discarded.
        model.BeginRead();
        reader.ReadWorkbook(model, device, QStringLiteral("fuzz.xlsx"));
        model.EndRead();
    } catch (const Exception &) {
    }
    return 0;
}
