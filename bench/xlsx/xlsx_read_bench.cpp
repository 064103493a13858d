// Reads a workbook with the Open XML reader and makes the display text of every cell, as the
// import does; prints the time and the characters made (so the work can not be skipped).
#include "spreadsheet/cells/XLSBook.h"
#include "spreadsheet/cells/XLSSheetData.h"
#include "spreadsheet/xlsx/XLSReadXLSX.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) return 2;
    QElapsedTimer timer;
    timer.start();
    TXLSBook book;
    book.SetXlsxReader(std::make_unique<TXLSReadXLSX>());
    book.LoadFromFile(QString::fromLocal8Bit(argv[1]));
    const qint64 loaded = timer.elapsed();
    long long characters = 0, cells = 0;
    for (int s = 0; s < book.GetCount(); ++s) {
        TXLSWorksheet &sheet = book.GetItems(s);
        TXLSCellMMU &store = book.Model().Worksheets().GetItems(s).Cells();
        store.BeginRows(-1);
        while (store.NextRow()) {
            const int row = store.CurrentRow();
            while (store.NextCell()) {
                characters += sheet.GetAsFmtString(store.CurrentCol(), row).size();
                ++cells;
            }
        }
    }
    std::printf("rondelo: %lld cells, %lld characters, read %lld ms, total %lld ms\n", cells, characters, loaded, timer.elapsed());
    return 0;
}
