/*
 * Fills a workbook's style lists with their defaults and resolves the number format of a cell. A
 * format's id is its position in the list, so defining a high id also creates the ones below it.
 * Parsed masks sit in a parallel list that may be shorter than the formats and is filled on
 * demand. A cell's XF index leads through NumberFormatIdOfXF to a format id, which GetMask turns
 * into a mask.
 */
#include "spreadsheet/cells/XmDataStyleSheet.h"

#include "spreadsheet/cells/XLSMask.h"

namespace {

struct BuiltInFormat {
    int Id;
    const char *Format;
};

constexpr BuiltInFormat BuiltInFormats[] = {
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/?\?"},
    {14, "m/d/yy"},
    {15, "d-mmm-y"},
    {16, "d-mmm"},
    {17, "mmmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:SS"},
    {22, "m/d/yy h:mm"},
    {37, "_(#,##0_);(#,##0)"},
    {38, "_(#,##0_);[Red](#,##0)"},
    {39, "_(#,##0.00_);(#,##0.00)"},
    {40, "_(#,##0.00_);[Red](#,##0.00)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "# #0.0E+0"},
    {49, "@"},
};

}  // namespace

TXmNumberFormats::TXmNumberFormats() { Clear(); }
TXmNumberFormats::~TXmNumberFormats() = default;

void TXmNumberFormats::AddDefaults()
{
    FItems.resize(XmBuiltInNumberFormatCount);
    for (TXmNumberFormat &f : FItems) f.BuiltIn = true;
    for (const BuiltInFormat &f : BuiltInFormats) FItems[size_t(f.Id)].Format = QString::fromLatin1(f.Format);
}

void TXmNumberFormats::Clear()
{
    FItems.clear();
    FMasks.clear();
    AddDefaults();
}

int TXmNumberFormats::AddFormat(const QString &format, bool builtIn)
{
    // Ids 0 to 65535 are all taken once the list holds 65536 formats; the caller then gets -1.
    if (FItems.size() > size_t(XmMaxNumberFormatId)) return -1;
    FItems.push_back(TXmNumberFormat{format, builtIn, false});
    return int(FItems.size()) - 1;
}

void TXmNumberFormats::SetFormat(const QString &format, int id)
{
    if (id < 0 || id > XmMaxNumberFormatId) return;
    // Defining id 60 in a list of 50 grows it to 61 and leaves 50 to 59 empty.
    if (size_t(id) >= FItems.size()) FItems.resize(size_t(id) + 1);
    TXmNumberFormat &item = FItems[size_t(id)];
    item.Format = format;
    if (id < XmBuiltInNumberFormatCount) item.DefinedByFile = true;
    // The mask was parsed from the old text; dropping it ends any reference GetMask gave out for
    // this id.
    if (size_t(id) < FMasks.size()) FMasks[size_t(id)].reset();
}

const TXmNumberFormat *TXmNumberFormats::GetItems(int id) const
{
    if (id < 0 || size_t(id) >= FItems.size()) return nullptr;
    return &FItems[size_t(id)];
}

const TExcelMask &TXmNumberFormats::GetMask(int id) const
{
    static const TExcelMask general;
    const TXmNumberFormat *format = GetItems(id);
    if (!format) return general;
    // Growing this list moves only the pointers, so masks already handed out stay where they are.
    if (FMasks.size() <= size_t(id)) FMasks.resize(FItems.size());
    std::unique_ptr<TExcelMask> &mask = FMasks[size_t(id)];
    if (!mask) mask = std::make_unique<TExcelMask>(format->Format);
    return *mask;
}

void TXmXFs::Clear()
{
    FItems.clear();
    TXmXF &xf = Add();
    xf.BuiltIn = true;
}

TXmXF &TXmXFs::Add()
{
    FItems.emplace_back();
    return FItems.back();
}

int TXmXFs::AddXF(const TXmXF &xf)
{
    FItems.push_back(xf);
    return int(FItems.size()) - 1;
}

void TXmXFs::Use(int id)
{
    if (id >= 0 && size_t(id) < FItems.size()) ++FItems[size_t(id)].UseCount;
}

void TXmXFs::Release(int id)
{
    if (id >= 0 && size_t(id) < FItems.size() && FItems[size_t(id)].UseCount > 0) --FItems[size_t(id)].UseCount;
}

TXmDataStyleSheet::TXmDataStyleSheet() { Clear(); }
TXmDataStyleSheet::~TXmDataStyleSheet() = default;

void TXmDataStyleSheet::Clear()
{
    FNumberFormats.Clear();
    FFonts.assign(1, TXmFont{});
    FFills.assign(2, TXmFill{});
    FFills[1].Pattern = 17;  // gray125, the second fill every workbook has
    FBorders.assign(1, TXmBorder{});
    FXFs.Clear();
    FStyleXFs.Clear();
}

namespace {

// The built-in ids that East Asian versions of the spreadsheet program give their locale's date
// and time formats. Files refer to them without a text of their own; shown as general numbers they
// would arrive as bare serials, so they take the locale's short date (14) or time (20) instead.
int LocaleDateTimeStandIn(int id)
{
    if ((id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58)) return 14;
    if (id == 32 || id == 33) return 20;
    return id;
}

}  // namespace

int TXmDataStyleSheet::NumberFormatIdOfXF(int xf) const
{
    if (xf < 0 || xf >= FXFs.Count()) return 0;
    const int id = FXFs.GetItems(xf).NumberFormat;
    const TXmNumberFormat *format = FNumberFormats.GetItems(id);
    if (format && !format->Format.isEmpty()) return id;
    const int standIn = LocaleDateTimeStandIn(id);
    if (standIn != id) return standIn;
    return format ? id : 0;
}
