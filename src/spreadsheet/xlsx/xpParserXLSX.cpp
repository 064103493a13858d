/*
 * Turns the tokenizer's tag callbacks into workbook, style, string and cell records. BeginTag
 * gives each open element a kind, chosen by Classify from its parent's kind and its name, and
 * keeps it in FKinds under the element's depth; EndTag reads the same slot to decide where text
 * goes and which event fires. Attributes are read when a tag opens and text when it closes, so
 * FCell and FRst are complete at their own end tag. LoadFromStream resets this state before Parse,
 * because row and column numbers continue from one element to the next.
 */
#include "spreadsheet/xlsx/xpParserXLSX.h"

#include "spreadsheet/cells/XLSCellTypes.h"
#include "spreadsheet/xlsx/XmUtils.h"

#include <charconv>
#include <cmath>

namespace {

QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Folds ASCII letters alone by adding 32 ('A' 65 becomes 'a' 97), whatever the locale; other UTF-8
// bytes must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Narrows the view past XML's four white-space characters at both ends. Nothing is copied, and
// blank input gives an empty view.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Empty text ends as stctUnknown. A cell without "t" does not come here and keeps the stctN that
// Clear() gave it.
TST_CellType CellTypeOf(std::string_view t)
{
    if (t.size() == 1) {
        // Setting bit 0x20 makes an ASCII capital small: 'N' 0x4E becomes 'n' 0x6E.
        switch (t[0] | 0x20) {
        case 'n': return stctN;
        case 's': return stctS;
        case 'b': return stctB;
        case 'e': return stctE;
        case 'd': return stctD;
        default: return stctUnknown;
        }
    }
    if (EqualNoCase(t, "str")) return stctStr;
    if (EqualNoCase(t, "inlineStr")) return stctInlineStr;
    return stctUnknown;
}

int HexDigit(char16_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDeclaration(const TXpAttribute &a) { return a.Prefix == "xmlns" || (a.Prefix.empty() && a.LocalName == "xmlns"); }

// Strict workbooks use the same element names under their own namespace.
bool IsMainNamespace(TXpNamespace ns) { return ns == XpNsSpreadsheetMain || ns == XpNsSpreadsheetStrict || ns == XpNsNone; }

}  // namespace

// Can work in place because out never passes in: an escape shrinks seven units to one. The result
// of an escape is not scanned again, so in "_x005F_x000D_" the first seven units give "_" and the
// scan goes on at "x000D_", which no longer starts with an underscore and is copied as it is.
qsizetype DecodeXmlEscapes(char16_t *text, qsizetype length)
{
    qsizetype out = 0;
    for (qsizetype in = 0; in < length;) {
        // The closing underscore sits at in + 6 and must still lie inside the text. The "x" has to
        // be small, while the digits may have either case.
        if (text[in] == u'_' && in + 6 < length && text[in + 1] == u'x' && text[in + 6] == u'_') {
            const int a = HexDigit(text[in + 2]), b = HexDigit(text[in + 3]), c = HexDigit(text[in + 4]), d = HexDigit(text[in + 5]);
            if (a >= 0 && b >= 0 && c >= 0 && d >= 0) {
                // "_x000D_" has the digits 0, 0, 0 and 13, which give unit 13, a carriage return.
                text[out++] = static_cast<char16_t>((a << 12) | (b << 8) | (c << 4) | d);
                in += 7;
                continue;
            }
        }
        text[out++] = text[in++];
    }
    return out;
}

bool XmlBool(std::string_view text)
{
    text = Trimmed(text);
    return text == "1" || EqualNoCase(text, "true") || EqualNoCase(text, "t");
}

// The whole trimmed text must be the number: "12" gives 12, while "12x", "1.5", empty text and a
// value too large for int give the fallback.
int XmlInt(std::string_view text, int fallback)
{
    text = Trimmed(text);
    // std::from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text.empty()) return fallback;
    return value;
}

// std::from_chars ignores the locale, but it accepts "inf" and "nan", hence the isfinite test. A
// false answer does not mean that value is untouched: "12x" stores 12 before the leftover "x" is
// noticed.
bool XmlDouble(std::string_view text, double &value)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && std::isfinite(value);
}

TXPDocXLSX::TXPDocXLSX() { FKinds.reserve(64); }

// Resets what belongs to a single part. The public results (Sheets, NumFmts, CellXfs and the
// others) are not cleared here, so a further load appends to lists that an earlier one filled.
void TXPDocXLSX::LoadFromStream(TXpSource &source)
{
    FPartKind = pkNone;
    // Slot 0 stands above the root element, which has depth 1 and looks up a parent like any
    // other.
    FKinds.assign(1, kIgnore);
    FRow.Clear();
    FCell.Clear();
    FRst.Clear();
    FNextRow = 0;
    FCurrentRow = 0;
    FPreviousCol = -1;
    FRowZeroWarned = false;
    FReported.clear();
    Parse(source);
}

// Excel marks every row with attributes of its own extensions, so this runs once per row: the
// name is put together in a reused buffer and only a new name costs an allocation.
void TXPDocXLSX::ReportUnknown(const char *kind, std::string_view prefix, std::string_view local)
{
    FNameScratch.assign(prefix);
    if (!prefix.empty()) FNameScratch += ':';
    FNameScratch.append(local);
    // The key leaves out the kind, so an element and an attribute spelt alike count as one name.
    // It is remembered even when no handler is set.
    if (FReported.find(FNameScratch) != FReported.end()) return;
    FReported.insert(FNameScratch);
    if (OnUnknownName) OnUnknownName(QStringLiteral("Row 0: Unknown %1 \"%2\"").arg(QLatin1String(kind), Utf8(FNameScratch)));
}

// A name counts only in its place: "t" is kT directly in a string item, kRT in a run and nothing
// in a row. kIgnore passes from parent to child, so a skipped element silences its whole subtree.
TXPDocXLSX::TKind TXPDocXLSX::Classify(TKind parent) const
{
    if (parent == kIgnore || !IsMainNamespace(Namespace())) return kIgnore;
    const std::string_view name = LocalName();
    switch (parent) {
    case kDocument:
        switch (FPartKind) {
        case pkWorkbook:
            if (name == "sheets") return kSheets;
            if (name == "workbookPr") return kWorkbookPr;
            return kIgnore;
        case pkStyleSheet:
            if (name == "numFmts") return kNumFmts;
            if (name == "cellXfs") return kCellXfs;
            if (name == "cellStyleXfs") return kCellStyleXfs;
            return kIgnore;
        case pkWorksheet:
            if (name == "sheetData") return kSheetData;
            if (name == "dimension") return kDimension;
            return kIgnore;
        case pkSst:
            // Pre-release workbooks name a shared-string item "sstItem".
            return name == "si" || name == "sstItem" ? kSi : kIgnore;
        default:
            return kIgnore;
        }
    case kSheets: return name == "sheet" ? kSheet : kIgnore;
    case kNumFmts: return name == "numFmt" ? kNumFmt : kIgnore;
    case kCellXfs:
    case kCellStyleXfs: return name == "xf" ? kXf : kIgnore;
    case kSheetData: return name == "row" ? kRow : kIgnore;
    case kRow: return name == "c" ? kCell : kIgnore;
    case kCell:
        if (name == "v") return kV;
        if (name == "f") return kF;
        if (name == "is") return kIs;
        return kIgnore;
    case kIs:
    case kSi:
        if (name == "t") return kT;
        if (name == "r") return kR;
        return kIgnore;  // phonetic runs and properties are not part of the text
    case kR: return name == "t" ? kRT : kIgnore;
    // The remaining kinds, such as kV, kF and kT, have no children of interest.
    default: return kIgnore;
    }
}

void TXPDocXLSX::BeginTag()
{
    // The element being opened is already counted, so depth is at least 1 and depth - 1 is the
    // parent's slot.
    const int depth = Depth();
    if (static_cast<int>(FKinds.size()) <= depth) FKinds.resize(static_cast<std::size_t>(depth) + 1, kIgnore);
    const TKind parent = FKinds[static_cast<std::size_t>(depth) - 1];
    TKind kind;
    // The root fixes FPartKind, on which Classify depends at the second level. A root with another
    // name or from a foreign namespace makes the whole part ignored.
    if (depth == 1) {
        const std::string_view name = LocalName();
        const bool main = IsMainNamespace(Namespace());
        FPartKind = !main ? pkOther
                    : name == "worksheet"  ? pkWorksheet
                    : name == "sst"        ? pkSst
                    : name == "workbook"   ? pkWorkbook
                    : name == "styleSheet" ? pkStyleSheet
                                           : pkOther;
        kind = FPartKind == pkOther ? kIgnore : kDocument;
    } else {
        kind = Classify(parent);
        // Unknown names are reported directly inside sheet data, rows and cells. Children of an
        // unknown element have a kIgnore parent and add no reports of their own.
        if (kind == kIgnore && parent != kIgnore && (parent == kSheetData || parent == kRow || parent == kCell))
            ReportUnknown("Element", Prefix(), LocalName());
    }
    // Stored before the switch, because a row or cell refused there overwrites this slot with
    // kIgnore. The slot keeps its kind after the element closes, until the next element at this
    // depth replaces it.
    FKinds[static_cast<std::size_t>(depth)] = kind;

    switch (kind) {
    case kSheet: ReadSheet(); break;
    case kWorkbookPr: Date1904 = XmlBool(AttributeValue(XpNsNone, "date1904")); break;
    case kNumFmt: ReadNumFmt(); break;
    // Both lists hold "xf" elements, so the parent decides which one takes the record.
    case kXf: ReadXf(parent == kCellXfs ? CellXfs : CellStyleXfs); break;
    case kDimension:
        // The lookup sets HasDimension itself, so a dimension without "ref" leaves it false.
        DimensionRef = Utf8(AttributeValue(XpNsNone, "ref", &HasDimension));
        break;
    // a row or cell that is skipped takes its children with it
    case kRow:
        if (!StartRow()) FKinds[static_cast<std::size_t>(depth)] = kIgnore;
        break;
    case kCell:
        if (!StartCell()) FKinds[static_cast<std::size_t>(depth)] = kIgnore;
        break;
    case kF: StartFormula(); break;
    // Set at the opening tag, so an empty inline string still counts as present.
    case kIs: FCell.HasInline = true; break;
    // Text is appended piece by piece, so the previous item's text would otherwise run into this
    // one.
    case kSi: FRst.Clear(); break;
    case kR:
        if (parent == kSi) FRst.HasRuns = true;
        break;
    default: break;
    }
}

void TXPDocXLSX::EndTag()
{
    // Relies on Depth() still counting the closing element, so that this is the slot BeginTag
    // filled.
    const std::size_t depth = static_cast<std::size_t>(Depth());
    switch (FKinds[depth]) {
    case kV:
        // An empty value sets the flag too, which tells it from a missing one. The text is copied
        // because the tokenizer's slice is valid only during the callback.
        FCell.HasV = true;
        FCell.V.assign(Text());
        break;
    case kF: FCell.F.Text.assign(Text()); break;
    case kT:
    case kRT: {
        // A run puts one more level between the text and its owner. With "si" at depth 2, a plain
        // "t" is at 3 (3 - 1 = 2) and a run's "t" at 4 (4 - 2 = 2).
        const TKind owner = FKinds[depth - (FKinds[depth] == kT ? 1 : 2)];
        if (owner == kIs) FCell.InlineText.append(Text());
        else if (owner == kSi) FRst.Text.append(Text());
        break;
    }
    case kCell:
        // A skipped cell or row has kIgnore in its slot and does not reach its event.
        if (OnCell) OnCell(FCell);
        break;
    case kRow:
        if (OnRow) OnRow(FRow);
        break;
    case kSi:
        if (OnSi) OnSi(FRst);
        break;
    default: break;
    }
}

// Rows and cells share one flag, so after a row numbered 0 a later "A0" is skipped without a
// message. The flag is set even when no handler is there.
void TXPDocXLSX::WarnRowZero(const QString &what)
{
    if (FRowZeroWarned) return;
    FRowZeroWarned = true;
    if (OnWarning)
        OnWarning(QStringLiteral("%1, line %2: %3 (further ones of the part are not reported)").arg(SourceName()).arg(Line()).arg(what));
}

// Fills FRow and settles the row's number; on false, BeginTag ignores the row with its cells.
// Attributes may come in any order, so "r" is only remembered in the loop and judged after it.
// "spans" is recognised but not stored.
bool TXPDocXLSX::StartRow()
{
    FRow.Clear();
    bool hasR = false;
    std::string_view r;
    for (int i = 0; i < AttributeCount(); ++i) {
        const TXpAttribute &a = Attribute(i);
        if (a.Namespace != XpNsNone) {
            if (!IsDeclaration(a)) ReportUnknown("Attribute", a.Prefix, a.LocalName);
            continue;
        }
        const std::string_view n = a.LocalName;
        if (n == "r") {
            hasR = true;
            r = a.Value;
        } else if (n == "s") FRow.S = XmlInt(a.Value);
        else if (n == "ht") XmlDouble(a.Value, FRow.Ht);
        else if (n == "hidden") FRow.Hidden = XmlBool(a.Value);
        else if (n == "customFormat") FRow.CustomFormat = XmlBool(a.Value);
        else if (n == "customHeight") FRow.CustomHeight = XmlBool(a.Value);
        else if (n == "outlineLevel") FRow.OutlineLevel = XmlInt(a.Value);
        else if (n == "collapsed") FRow.Collapsed = XmlBool(a.Value);
        else if (n == "thickTop") FRow.ThickTop = XmlBool(a.Value);
        else if (n == "thickBot") FRow.ThickBot = XmlBool(a.Value);
        else if (n == "ph") FRow.Ph = XmlBool(a.Value);
        else if (n != "spans") ReportUnknown("Attribute", a.Prefix, a.LocalName);
    }
    if (hasR) {
        // The fallback -1 sends text that is not a number to the error below instead of the row 0
        // case.
        FRow.R = XmlInt(r, -1);
        if (FRow.R == 0) {
            // there is no row 0; the rows around it are still read where they belong
            WarnRowZero(QStringLiteral("row number 0 does not exist; the row is skipped"));
            // FNextRow is left alone, so a following row without a number is placed as if this one
            // were not there.
            return false;
        }
        if (FRow.R < 1 || FRow.R > (XLSMaxRow + 1)) Fail(QStringLiteral("invalid row number \"%1\"").arg(Utf8(r)));
        // R counts from 1 and FCurrentRow from 0: row "5" gives 4 here and 5 in FNextRow, so an
        // unnumbered row after it gets R = 6.
        FCurrentRow = FRow.R - 1;
    } else {
        // rows without a number follow the previous row
        if (FNextRow > XLSMaxRow) Fail(QStringLiteral("more than %1 rows").arg((XLSMaxRow + 1)));
        FCurrentRow = FNextRow;
        FRow.R = FCurrentRow + 1;
    }
    FNextRow = FCurrentRow + 1;
    // Lets a first cell without a reference land in column 0.
    FPreviousCol = -1;
    return true;
}

// "a1" reads as "A1"; a reference to row 0 ("A0") is answered false.
bool TXPDocXLSX::ReadCellRef(std::string_view r)
{
    // The text is tried as written first; the copy in capitals serves small letters and the search
    // for row 0.
    if (ParseCellRef(r, FCell.Col, FCell.Row)) return true;
    char upper[24];
    if (r.size() > sizeof upper) Fail(QStringLiteral("invalid cell reference \"%1\"").arg(Utf8(r)));
    std::size_t letters = 0;
    bool lower = false;
    for (std::size_t i = 0; i < r.size(); ++i) {
        char c = r[i];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 32);
            lower = true;
        }
        // Ends just behind the last letter or dollar sign: for "$A$0" letters is 3 and the digits
        // are "0".
        if ((c >= 'A' && c <= 'Z') || c == '$') letters = i + 1;
        upper[i] = c;
    }
    const std::string_view fixed(upper, r.size());
    if (lower && ParseCellRef(fixed, FCell.Col, FCell.Row)) return true;
    const std::string_view digits = fixed.substr(letters);
    // Nothing but zeros behind a letter means row 0. "A" without digits and "7" without letters go
    // on to the error.
    if (letters > 0 && !digits.empty() && digits.find_first_not_of('0') == std::string_view::npos) {
        WarnRowZero(QStringLiteral("cell reference \"%1\" names row 0, which does not exist; the cell is skipped").arg(Utf8(r)));
        return false;
    }
    Fail(QStringLiteral("invalid cell reference \"%1\"").arg(Utf8(r)));
}

// FCell.Clear() keeps Col and Row, so each path that answers true has to set both. "cm", "vm" and
// "ph" are recognised but not stored.
bool TXPDocXLSX::StartCell()
{
    FCell.Clear();
    bool hasR = false;
    std::string_view r;
    for (int i = 0; i < AttributeCount(); ++i) {
        const TXpAttribute &a = Attribute(i);
        if (a.Namespace != XpNsNone) {
            if (!IsDeclaration(a)) ReportUnknown("Attribute", a.Prefix, a.LocalName);
            continue;
        }
        const std::string_view n = a.LocalName;
        if (n == "r") {
            hasR = true;
            r = a.Value;
        } else if (n == "s") FCell.S = XmlInt(a.Value);
        else if (n == "t") {
            FCell.T = CellTypeOf(a.Value);
            FCell.TypeText.assign(a.Value);
        } else if (n != "cm" && n != "vm" && n != "ph") ReportUnknown("Attribute", a.Prefix, a.LocalName);
    }
    if (hasR) {
        // The reference alone gives the position; it is not compared with FCurrentRow. A refused
        // cell leaves FPreviousCol as it was.
        if (!ReadCellRef(r)) return false;
    } else {
        // a cell without a reference follows the previous cell of its row
        FCell.Row = FCurrentRow;
        // After a cell "C4" FPreviousCol is 2, so the next cell without a reference lands in
        // column 3, which is D.
        FCell.Col = FPreviousCol + 1;
        if (FCell.Col > XLSMaxColumn)
            Fail(QStringLiteral("row %1 has more than %2 cells").arg(FCurrentRow + 1).arg(XLSMaxColumn + 1));
    }
    FPreviousCol = FCell.Col;
    return true;
}

// Reads the attributes at the opening tag; EndTag adds the text. HasFormula is set here, whatever
// the text, because a cell that shares another cell's formula may carry just "si".
void TXPDocXLSX::StartFormula()
{
    FCell.HasFormula = true;
    TCT_CellFormula &f = FCell.F;
    for (int i = 0; i < AttributeCount(); ++i) {
        const TXpAttribute &a = Attribute(i);
        if (a.Namespace != XpNsNone) continue;
        const std::string_view n = a.LocalName;
        if (n == "t") {
            // A type that is not recognised reads as a normal formula.
            f.T = EqualNoCase(a.Value, "shared")      ? stcftShared
                  : EqualNoCase(a.Value, "array")     ? stcftArray
                  : EqualNoCase(a.Value, "dataTable") ? stcftDataTable
                                                      : stcftNormal;
        } else if (n == "ref") f.Ref.assign(a.Value);
        else if (n == "si") f.Si = XmlInt(a.Value, -1);
        else if (n == "aca") f.Aca = XmlBool(a.Value);
        else if (n == "ca") f.Ca = XmlBool(a.Value);
        else if (n == "bx") f.Bx = XmlBool(a.Value);
    }
}

void TXPDocXLSX::ReadSheet()
{
    TCT_Sheet sheet;
    for (int i = 0; i < AttributeCount(); ++i) {
        const TXpAttribute &a = Attribute(i);
        if (a.Namespace == XpNsNone) {
            if (a.LocalName == "name") sheet.Name = Utf8(a.Value);
            else if (a.LocalName == "sheetId") sheet.SheetId = XmlInt(a.Value);
            else if (a.LocalName == "state")
                sheet.State = EqualNoCase(a.Value, "hidden")       ? stssHidden
                              : EqualNoCase(a.Value, "veryHidden") ? stssVeryHidden
                                                                   : stssVisible;
        } else if ((a.Namespace == XpNsOfficeRelationships || a.Namespace == XpNsStrictRelationships) && a.LocalName == "id") {
            // The relationship id is found by its namespace, whatever prefix the file binds to it,
            // in transitional and strict workbooks alike.
            sheet.RId = Utf8(a.Value);
        }
    }
    // Sheets share the limit of the style lists; those past 65536 are dropped.
    if (Sheets.size() < static_cast<std::size_t>(MaxStyleRecords)) Sheets.push_back(std::move(sheet));
}

void TXPDocXLSX::ReadNumFmt()
{
    if (NumFmts.size() >= static_cast<std::size_t>(MaxStyleRecords)) return;
    TCT_NumFmt format;
    // An id that is not an integer becomes 0.
    format.NumFmtId = XmlInt(AttributeValue(XpNsNone, "numFmtId"));
    format.FormatCode = Utf8(AttributeValue(XpNsNone, "formatCode"));
    NumFmts.push_back(std::move(format));
}

// A record is appended even when its tag has no attributes, because cells refer to formats by
// position. The limit cuts off the tail, so earlier positions do not shift.
void TXPDocXLSX::ReadXf(std::vector<TCT_Xf> &list)
{
    if (list.size() >= static_cast<std::size_t>(MaxStyleRecords)) return;
    TCT_Xf xf;
    for (int i = 0; i < AttributeCount(); ++i) {
        const TXpAttribute &a = Attribute(i);
        if (a.Namespace != XpNsNone) continue;
        const std::string_view n = a.LocalName;
        // The apply flags add up as bits: applyNumberFormat and applyFill both true give 1 | 4 =
        // 5. A flag written as false leaves its bit clear, just like a missing one.
        if (n == "numFmtId") xf.NumFmtId = XmlInt(a.Value);
        else if (n == "fontId") xf.FontId = XmlInt(a.Value);
        else if (n == "fillId") xf.FillId = XmlInt(a.Value);
        else if (n == "borderId") xf.BorderId = XmlInt(a.Value);
        else if (n == "xfId") xf.XfId = XmlInt(a.Value, -1);
        else if (n == "quotePrefix") xf.QuotePrefix = XmlBool(a.Value);
        else if (n == "pivotButton") xf.PivotButton = XmlBool(a.Value);
        else if (n == "applyNumberFormat" && XmlBool(a.Value)) xf.Apply |= 1;
        else if (n == "applyFont" && XmlBool(a.Value)) xf.Apply |= 2;
        else if (n == "applyFill" && XmlBool(a.Value)) xf.Apply |= 4;
        else if (n == "applyBorder" && XmlBool(a.Value)) xf.Apply |= 8;
        else if (n == "applyAlignment" && XmlBool(a.Value)) xf.Apply |= 16;
        else if (n == "applyProtection" && XmlBool(a.Value)) xf.Apply |= 32;
    }
    list.push_back(xf);
}
