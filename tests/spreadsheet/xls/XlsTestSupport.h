/*
 * Creates workbooks that read the binary format, fills them from bytes in memory and turns their
 * cells into strings that tests can compare. newBook() is the base: loadBytes() loads through it,
 * and loadError() wraps loadBytes() to turn an exception into its message. cellText() does the
 * conversion for one cell, and allCells() applies it along the walk over a sheet.
 */
#pragma once
// Loads a workbook through the workbook component with the binary reader and shows cells as
// short texts ("n:1.5", "s:abc", "b:1", "e:#N/A", "blank") for comparisons.
#include "spreadsheet/xls/BIFFBook.h"

#include <QBuffer>
#include <QStringList>
#include <memory>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace xlstest {

// The reader is moved into the book, so the returned pointer is all a caller has to keep.
inline std::unique_ptr<TXLSBook> newBook()
{
    auto book = std::make_unique<TXLSBook>();
    book->SetBiffReader(std::make_unique<TBIFFBook>());
    return book;
}

inline std::unique_ptr<TXLSBook> loadBytes(const QByteArray &file)
{
    auto book = newBook();
    // QBuffer wants a pointer to a byte array that is not const, hence the copy. Both end with
    // this call, while the returned book lives on.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // A stream carries no file name, so the book is given one before it loads.
    book->SetFilename(QStringLiteral("test.xls"));
    book->LoadFromStream(buffer);
    return book;
}

// The message a load fails with, empty when it succeeds.
inline QString loadError(const QByteArray &file)
{
    // Only Exception is turned into a message; an exception of another type passes on to the
    // caller.
    try {
        loadBytes(file);
    } catch (const Exception &e) {
        return e.Message();
    }
    return {};
}

inline QString cellText(const TXLSCellMMU &cells, TXLSCellRef ref)
{
    // A place without a cell gives an empty string, which differs from the "blank" of a cell that
    // exists without a value.
    if (!ref) return {};
    switch (TXLSCellMMU::XLate(ref.Code)) {
    case xctBlank: return QStringLiteral("blank");
    // Fifteen significant digits hide the last rounding bits: 0.1 + 0.2 shows as "n:0.3".
    case xctFloat: return QStringLiteral("n:") + QString::number(TXLSCellMMU::GetNumber(ref), 'g', 15);
    // Formula results get the same prefix as plain values, so a test cannot tell from the text
    // whether a cell holds a formula.
    case xctFloatFormula: return QStringLiteral("n:") + QString::number(TXLSCellMMU::GetFormulaNumber(ref), 'g', 15);
    case xctString: return QStringLiteral("s:") + cells.GetString(ref);
    case xctStringFormula: return QStringLiteral("s:") + TXLSCellMMU::GetFormulaString(ref);
    case xctBoolean: return QStringLiteral("b:") + QString::number(TXLSCellMMU::GetBoolean(ref));
    case xctBooleanFormula: return QStringLiteral("b:") + QString::number(TXLSCellMMU::GetFormulaBoolean(ref));
    case xctError: return QStringLiteral("e:") + XmCellErrorText(TXLSCellMMU::GetError(ref));
    case xctErrorFormula: return QStringLiteral("e:") + XmCellErrorText(TXLSCellMMU::GetFormulaError(ref));
    default: return QStringLiteral("?");
    }
}

// Takes the column before the row, while allCells() prints the row first.
inline QString cellText(TXLSBook &book, int sheet, int col, int row)
{
    const TXLSCellMMU &cells = book.GetItems(sheet).Data().Cells();
    return cellText(cells, cells.FindCell(col, row));
}

// Every cell of a sheet as "row,col=text", in sheet order.
inline QStringList allCells(TXLSBook &book, int sheet)
{
    QStringList out;
    TXLSCellMMU &cells = book.GetItems(sheet).Data().Cells();
    // The position of the walk is kept in the cells object itself, so two walks over one sheet
    // must not be nested.
    cells.BeginRows(-1);
    while (cells.NextRow())
        while (cells.NextCell())
            out << QStringLiteral("%1,%2=%3").arg(cells.CurrentRow()).arg(cells.CurrentCol()).arg(cellText(cells, cells.CurrentCell()));
    return out;
}

inline QStringList sheetNames(TXLSBook &book)
{
    QStringList out;
    for (int i = 0; i < book.GetCount(); ++i) out << book.GetItems(i).GetName();
    return out;
}

}  // namespace xlstest
