#pragma once
// Reading of the SpreadsheetML parts the import needs: the workbook (sheet list, date system),
// the style sheet (number formats, cell formats), the shared strings and the worksheets. One
// document class reads any of them and tells them apart by their document element. Rows, cells
// and shared strings are streamed through events; one row object and one cell object serve a whole
// sheet, and their texts are kept in buffers that are reused, so reading a cell allocates nothing.
//
// Elements are matched by namespace and local name, so "<x:sheetData>" reads like "<sheetData>".
// Everything else of the schema (views, columns, merged cells, fonts, conditional formats, ...)
// is skipped without a look.
#include "spreadsheet/xlsx/xpPXML.h"

#include <QString>
#include <functional>
#include <set>
#include <string>
#include <vector>

// Cell types ("t"), in the schema's order.
enum TST_CellType : std::uint8_t { stctB, stctN, stctD, stctE, stctS, stctStr, stctInlineStr, stctUnknown };
// Formula types ("t" of "f").
enum TST_CellFormulaType : std::uint8_t { stcftNormal, stcftArray, stcftDataTable, stcftShared };
// Sheet states.
enum TST_SheetState : std::uint8_t { stssVisible, stssHidden, stssVeryHidden };

struct TCT_Sheet {
    QString Name;
    int SheetId = 0;
    TST_SheetState State = stssVisible;
    QString RId;
};

struct TCT_NumFmt {
    int NumFmtId = 0;
    QString FormatCode;
};

struct TCT_Xf {
    int NumFmtId = 0;
    int FontId = 0;
    int FillId = 0;
    int BorderId = 0;
    int XfId = -1;  // -1 when the attribute is absent
    bool QuotePrefix = false;
    bool PivotButton = false;
    std::uint8_t Apply = 0;  // applyNumberFormat 1, applyFont 2, applyFill 4, applyBorder 8, applyAlignment 16, applyProtection 32
};

struct TCT_Row {
    int R = 0;  // 1-based as written; 0 when absent
    int S = 0;
    bool CustomFormat = false;
    double Ht = 0;
    bool Hidden = false;
    bool CustomHeight = false;
    int OutlineLevel = 0;
    bool Collapsed = false;
    bool ThickTop = false;
    bool ThickBot = false;
    bool Ph = false;
    void Clear() { *this = TCT_Row(); }
};

struct TCT_CellFormula {
    TST_CellFormulaType T = stcftNormal;
    std::string Text;
    std::string Ref;
    int Si = -1;
    bool Aca = false, Ca = false, Bx = false;
    void Clear()
    {
        T = stcftNormal;
        Text.clear();
        Ref.clear();
        Si = -1;
        Aca = Ca = Bx = false;
    }
};

// One cell; Col and Row are zero-based and always valid (a missing reference continues from the
// previous cell).
struct TCT_Cell {
    int Col = 0;
    int Row = 0;
    int S = 0;
    TST_CellType T = stctN;
    std::string TypeText;     // the "t" as written, for messages about unknown types
    bool HasV = false;
    std::string V;            // decoded UTF-8
    bool HasFormula = false;
    TCT_CellFormula F;
    bool HasInline = false;
    std::string InlineText;   // the inline string, its runs joined
    void Clear()
    {
        S = 0;
        T = stctN;
        TypeText.clear();
        HasV = HasFormula = HasInline = false;
        V.clear();
        F.Clear();
        InlineText.clear();
    }
};

// A shared string: its text (the runs joined) and whether it had runs.
struct TCT_Rst {
    std::string Text;
    bool HasRuns = false;
    void Clear()
    {
        Text.clear();
        HasRuns = false;
    }
};

class TXPDocXLSX : public TXpReadXML {
public:
    enum TPartKind { pkNone, pkWorkbook, pkWorksheet, pkSst, pkStyleSheet, pkOther };

    TXPDocXLSX();

    // Reads the part; which kind it was is PartKind() afterwards.
    void LoadFromStream(TXpSource &source);
    TPartKind PartKind() const { return FPartKind; }

    // --- workbook
    std::vector<TCT_Sheet> Sheets;
    bool Date1904 = false;
    // --- style sheet
    std::vector<TCT_NumFmt> NumFmts;
    std::vector<TCT_Xf> CellXfs;
    std::vector<TCT_Xf> CellStyleXfs;
    // --- worksheet
    QString DimensionRef;
    bool HasDimension = false;

    std::function<void(TCT_Row &)> OnRow;   // after the row's cells
    std::function<void(TCT_Cell &)> OnCell;
    std::function<void(TCT_Rst &)> OnSi;
    // A name the reader does not know, once per name and part: "Unknown Element \"x\"" or
    // "Unknown Attribute \"x\"" behind "Row 0: ".
    std::function<void(const QString &)> OnUnknownName;
    // Data that is read past with a loss: a row numbered 0 and the cells of row 0 are skipped.
    // Said once per part: "<part>, line <n>: <what>".
    std::function<void(const QString &)> OnWarning;

    static constexpr int MaxStyleRecords = 65536;  // formats beyond this are ignored

protected:
    void BeginTag() override;
    void EndTag() override;

private:
    enum TKind : std::uint8_t {
        kIgnore, kDocument,
        kSheets, kSheet, kWorkbookPr,
        kNumFmts, kNumFmt, kCellXfs, kCellStyleXfs, kXf,
        kSheetData, kDimension, kRow, kCell, kV, kF, kIs, kT, kR, kRT,
        kSi
    };
    TKind Classify(TKind parent) const;
    bool StartRow();
    bool StartCell();
    bool ReadCellRef(std::string_view r);
    void WarnRowZero(const QString &what);
    void StartFormula();
    void ReadSheet();
    void ReadXf(std::vector<TCT_Xf> &list);
    void ReadNumFmt();
    void ReportUnknown(const char *kind, std::string_view prefix, std::string_view local);
    void ReportUnknownAttributes(std::initializer_list<std::string_view> known);

    TPartKind FPartKind = pkNone;
    std::vector<TKind> FKinds;  // by depth
    TKind FParentOfText = kIgnore;
    TCT_Row FRow;
    TCT_Cell FCell;
    TCT_Rst FRst;
    int FNextRow = 0;      // zero-based row of a row without "r"
    int FCurrentRow = 0;
    int FPreviousCol = -1;
    bool FRowZeroWarned = false;
    std::set<std::string, std::less<>> FReported;
    std::string FNameScratch;
};

// "_x000D_" and the like decoded to the UTF-16 code unit they name, in place, once, left to right
// ("_x005F_x000D_" gives the text "_x000D_"). Answers the new length.
qsizetype DecodeXmlEscapes(char16_t *text, qsizetype length);

// Boolean attribute values: "1", "true" and "t" (any case) are true.
bool XmlBool(std::string_view text);
// Decimal integer; fallback when the text is not one.
int XmlInt(std::string_view text, int fallback = 0);
// Decimal number with "." as separator; false when the text is not a finite number.
bool XmlDouble(std::string_view text, double &value);
