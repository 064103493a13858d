// The BIFF record reader over fuzzed record streams. The first byte chooses how the rest is
// given: as a whole file, or as the "Workbook" or "Book" stream of a compound file built around
// it, so that the fuzzer reaches the records without having to build compound files itself.
#include "spreadsheet/xls/BIFFBook.h"

#include "spreadsheet/xls/CfbBuilder.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QByteArray file;
    switch (data[0] % 3) {
    case 0: file = rest; break;
    default: {
        cfbtest::CfbBuilder cfb;
        cfb.add(data[0] % 3 == 1 ? QStringLiteral("Workbook") : QStringLiteral("Book"), rest);
        if (rest.size() > 50000) return 0;  // the test builder keeps its FAT in one sector
        file = cfb.build();
        break;
    }
    }
    TXLSBook book;
    book.SetBiffReader(std::make_unique<TBIFFBook>());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    try {
        book.LoadFromStream(buffer);
        for (int s = 0; s < book.GetCount(); ++s) {
            TXLSWorksheet &sheet = book.GetItems(s);
            TXLSCellMMU &cells = sheet.Data().Cells();
            cells.BeginRows(-1);
            while (cells.NextRow())
                while (cells.NextCell()) sheet.GetAsFmtString(cells.CurrentCol(), cells.CurrentRow());
        }
    } catch (const Exception &) {
    }
    return 0;
}
