#pragma once
// The style sheet of a workbook: number formats, cell formats (XFs), fonts, fills and borders as the
// readers deliver them. The import reads only the number format of a cell's XF; the other lists are
// kept so the readers have a place to put what they parse.
#include "spreadsheet/cells/XLSCellTypes.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class TExcelMask;

// Format ids above this are ignored: no file legitimately uses them, and a hostile id must not make
// the list allocate millions of entries.
constexpr int XmMaxNumberFormatId = 65535;
constexpr int XmBuiltInNumberFormatCount = 50;

struct TXmNumberFormat {
    QString Format;              // empty: rendered as general number text
    bool BuiltIn = false;
    bool DefinedByFile = false;  // a file gave one of the ids 0 to 49 a text of its own
};

class TXmNumberFormats {
public:
    TXmNumberFormats();
    ~TXmNumberFormats();

    // Empties the list and puts the 50 built-in formats back; format id n is at position n.
    void Clear();
    // Appends a format and answers its id.
    int AddFormat(const QString &format, bool builtIn);
    // A format the file defines under id. Ids 0 to 49 replace the built-in text; larger ids extend
    // the list with empty formats up to the id; ids above XmMaxNumberFormatId are ignored.
    void SetFormat(const QString &format, int id);

    int Count() const { return int(FItems.size()); }
    // Nothing (nullptr) for an id outside the list.
    const TXmNumberFormat *GetItems(int id) const;
    // The parsed mask of a format, made on first use and kept until the format changes.
    const TExcelMask &GetMask(int id) const;

private:
    void AddDefaults();

    std::vector<TXmNumberFormat> FItems;
    mutable std::vector<std::unique_ptr<TExcelMask>> FMasks;
};

struct TXmCellAlignment {
    uint8_t Horizontal = 0;
    uint8_t Vertical = 0;
    uint8_t Rotation = 0;
    uint8_t Indent = 0;
    bool WrapText = false;
    bool ShrinkToFit = false;
    int8_t ReadingOrder = 0;
};

// One cell format. Font, fill, border and number format are positions in the style sheet's lists;
// ParentXF is a position in the style XFs, -1 for none.
struct TXmXF {
    TXmCellAlignment Alignment;
    uint8_t Protection = 1;  // bit 0 locked, bit 1 hidden
    int32_t NumberFormat = 0;
    int32_t Font = 0;
    int32_t Border = 0;
    int32_t Fill = 0;
    int32_t ParentXF = -1;
    uint8_t Apply = 0;       // applyNumberFormat 1, applyFont 2, applyFill 4, applyBorder 8, ...
    bool QuotePrefix = false;
    bool PivotButton = false;
    bool BuiltIn = false;
    int32_t UseCount = 0;    // cells and rows that refer to this XF
};

class TXmXFs {
public:
    TXmXFs() { Clear(); }
    // Empties the list and adds the one default XF (built in, number format 0).
    void Clear();
    // A new XF referring to the first font, fill, border and number format; answers it. The
    // reference stays valid until the next Add or Clear.
    TXmXF &Add();
    int AddXF(const TXmXF &xf);
    int Count() const { return int(FItems.size()); }
    TXmXF &GetItems(int id) { return FItems.at(size_t(id)); }
    const TXmXF &GetItems(int id) const { return FItems.at(size_t(id)); }
    // Use counting by the cell store; indexes outside the list are not counted.
    void Use(int id);
    void Release(int id);

private:
    std::vector<TXmXF> FItems;
};

struct TXmFont {
    QString Name = QStringLiteral("Calibri");
    double Size = 11;
    bool Bold = false;
    bool Italic = false;
    bool StrikeOut = false;
    uint8_t Underline = 0;
    uint8_t Escapement = 0;  // 0 none, 1 superscript, 2 subscript
    uint8_t Family = 0;
    uint8_t Charset = 0;
    uint32_t Colour = 0;     // RGB, or an indexed colour as the reader keeps it
    int32_t ColourIndex = -1;
};

struct TXmFill {
    uint8_t Pattern = 0;
    uint32_t ForeColour = 0;
    uint32_t BackColour = 0;
};

struct TXmBorderSide {
    uint8_t Style = 0;
    uint32_t Colour = 0;
};

struct TXmBorder {
    TXmBorderSide Left, Right, Top, Bottom, Diagonal;
    uint8_t DiagonalKind = 0;
};

class TXmDataStyleSheet {
public:
    TXmDataStyleSheet();
    ~TXmDataStyleSheet();
    TXmDataStyleSheet(const TXmDataStyleSheet &) = delete;
    TXmDataStyleSheet &operator=(const TXmDataStyleSheet &) = delete;

    // Every list back to its defaults: 50 built-in number formats, one font, two fills, one border,
    // one cell XF and one style XF.
    void Clear();
    void EndRead() {}

    TXmXFs &XFs() { return FXFs; }                  // cell formats; a cell's XF index points here
    const TXmXFs &XFs() const { return FXFs; }
    TXmXFs &StyleXFs() { return FStyleXFs; }
    TXmNumberFormats &NumberFormats() { return FNumberFormats; }
    const TXmNumberFormats &NumberFormats() const { return FNumberFormats; }
    std::vector<TXmFont> &Fonts() { return FFonts; }
    std::vector<TXmFill> &Fills() { return FFills; }
    std::vector<TXmBorder> &Borders() { return FBorders; }

    // The number format of a cell format: the XF's format id when the XF and the format exist,
    // else 0 (general), so a damaged file renders its numbers as general text. The East Asian
    // locale date and time ids (27-36, 50-58) without a text of their own answer 14 (short date)
    // or 20 (time), which render in the user's locale.
    int NumberFormatIdOfXF(int xf) const;
    // XF use counting by the cell stores.
    void UseXF(int xf) { FXFs.Use(xf); }
    void ReleaseXF(int xf) { FXFs.Release(xf); }

private:
    TXmXFs FXFs;
    TXmXFs FStyleXFs;
    TXmNumberFormats FNumberFormats;
    std::vector<TXmFont> FFonts;
    std::vector<TXmFill> FFills;
    std::vector<TXmBorder> FBorders;
};
