#pragma once
// Measures how far a worksheet part reaches from its bytes alone, ahead of the parse: the last row and
// the last column of a cell element that may hold a value. It is fed the part chunk by chunk on the
// thread that inflates it, finds markup with memchr and allocates nothing per cell, so a sheet that
// declares no area (streaming writers leave it out) can be sized long before its parse is done.
//
// What it measures is a bound of what the parse stores as values: every cell element with a child
// element counts, one without (<c .../>, <c ...></c>) does not, as it is always read as a blank. Whatever the parse
// could read otherwise than this scan does makes the result unsure, and the sheet is then read whole:
// a cell without its reference, a reference that is not plain upper-case letters and digits or lies
// in another row than its row element, rows out of order or numbered 0, cells of a row out of order
// (a later cell of a place replaces the value of an earlier one), a sheet, row or cell element
// with a prefix, a document type or other unknown markup, a tag longer than any a writer makes.
// Comments, processing instructions and CDATA sections are skipped as the parse skips them.
#include "spreadsheet/cells/XLSBook.h"

#include <cstddef>
#include <string>
#include <string_view>

class TXLSExtentScan {
public:
    // A scan of the whole part from its first byte.
    TXLSExtentScan() = default;
    // A scan of the part from a row element's start tag on, as if inside the sheet's data. A row
    // without its number follows a row this scan has not seen: the first row then takes the number
    // of its first cell's reference (FirstRowNumbered false), and one without cells makes it unsure.
    static TXLSExtentScan FromRow();

    // The next bytes of the part.
    void Feed(const char *data, std::size_t size);
    // The part ended with the bytes fed: the extent is known unless something made it unsure.
    void End();
    // The part could not be read to its end: nothing is known.
    void Fail() { FResult.State = TXLSMeasuredExtent::Unsure; }
    const TXLSMeasuredExtent &Result() const { return FResult; }

    // Where the bytes fed so far have left the scan: sure, between two row elements of the sheet's
    // data, with no construct cut short. Only then do the bytes that follow start where FromRow does.
    bool BetweenRows() const;
    // The 0-based numbers of the first row element a FromRow scan met (-1 before it) and of the last
    // row element met (-1 before any).
    int FirstRow() const { return FFirstRow; }
    bool FirstRowNumbered() const { return FFirstRowNumbered; }
    int LastRow() const { return FRow; }

    // A tag cut by a chunk's end is kept until it is whole; one longer than this is no tag a writer makes.
    static constexpr std::size_t MaxTagBytes = std::size_t(1) << 16;

private:
    enum TKind : unsigned char { kOther, kSheetData, kRow, kCell };
    // Scans whole constructs from data; answers the bytes consumed, short of a construct that runs
    // past size (unless final, when it is left for End to find).
    std::size_t Run(const char *data, std::size_t size, bool final);
    // The construct at data[0] == '<': its length, 0 when it runs past size; sets unsure on odd markup.
    std::size_t Markup(const char *data, std::size_t size, bool final);
    std::size_t StartTag(const char *data, std::size_t size);
    std::size_t EndTag(const char *data, std::size_t size);
    void Element(std::string_view name, std::string_view r, bool hasR, bool empty);
    void Row(std::string_view r, bool hasR);
    void Cell(std::string_view r, bool hasR, bool empty);
    bool Unsure() const { return FResult.State == TXLSMeasuredExtent::Unsure; }
    void MakeUnsure() { FResult.State = TXLSMeasuredExtent::Unsure; }

    TXLSMeasuredExtent FResult{TXLSMeasuredExtent::Measuring, -1, -1};
    std::string FCarry;                    // the start of a construct cut by a chunk's end
    std::string_view FSkipTo;              // inside a comment, instruction or CDATA: its end
    int FDepth = 0;                        // elements open
    TKind FKinds[5] = {kOther, kOther, kOther, kOther, kOther};  // of the open elements at depths 1-4
    int FRow = -1;                         // 0-based, of the row element open
    int FCol = -1;                         // 0-based, of the last cell element of that row
    bool FCellCounted = true;              // the open cell element's place is in the result
    bool FFromRow = false;                 // started at a row element, not met yet
    bool FRowFromCell = false;             // the first row has no number: its first cell gives it
    int FFirstRow = -1;                    // of a FromRow scan
    bool FFirstRowNumbered = false;
};
