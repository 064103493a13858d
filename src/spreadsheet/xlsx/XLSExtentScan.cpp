#include "spreadsheet/xlsx/XLSExtentScan.h"

#include "spreadsheet/cells/XLSCellTypes.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A 1-based number as writers put it: digits without a leading zero, at most seven of them.
bool ReadNumber(std::string_view s, int &number)
{
    if (s.empty() || s.size() > 7 || s.front() == '0') return false;
    number = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return true;
}

// "B12" as 0-based column and row; upper-case letters and digits only, nothing a reader must mend.
bool ReadCellRef(std::string_view r, int &col, int &row)
{
    std::size_t letters = 0;
    col = 0;
    while (letters < r.size() && letters < 3 && r[letters] >= 'A' && r[letters] <= 'Z')
        col = col * 26 + (r[letters++] - 'A' + 1);
    if (letters == 0 || !ReadNumber(r.substr(letters), row)) return false;
    --col, --row;
    return col <= XLSMaxColumn && row <= XLSMaxRow;
}

// The first `c` in [from, from + size), or null. What a sheet holds between two marks is mostly a
// few bytes (a number, a short text, a tag's name), where a library call costs more than a plain
// loop; longer stretches still go to memchr.
const char *FindByte(const char *from, std::size_t size, char c)
{
    const std::size_t near = std::min<std::size_t>(size, 32);
    for (std::size_t i = 0; i < near; ++i)
        if (from[i] == c) return from + i;
    return size > near ? static_cast<const char *>(std::memchr(from + near, c, size - near)) : nullptr;
}

std::string_view LocalName(std::string_view name)
{
    // names are a few letters: a plain loop, not a library call per tag
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] == ':') return name.substr(i + 1);
    return name;
}

}  // namespace

TXLSExtentScan TXLSExtentScan::FromRow()
{
    TXLSExtentScan scan;
    scan.FDepth = 2;
    scan.FKinds[2] = kSheetData;
    scan.FFromRow = true;
    return scan;
}

bool TXLSExtentScan::BetweenRows() const
{
    return !Unsure() && FCarry.empty() && FSkipTo.empty() && FDepth == 2 && FKinds[2] == kSheetData && !FRowFromCell;
}

void TXLSExtentScan::Feed(const char *data, std::size_t size)
{
    std::size_t at = 0;
    // A construct cut by the last chunk's end is finished from the start of this one.
    while (!FCarry.empty() && at < size && !Unsure()) {
        const std::size_t old = FCarry.size();
        const std::size_t take = std::min(size - at, std::max<std::size_t>(old, 4096));
        FCarry.append(data + at, take);
        at += take;
        const std::size_t used = Run(FCarry.data(), FCarry.size(), false);
        if (used >= old) {
            at -= FCarry.size() - used;
            FCarry.clear();
        } else {
            FCarry.erase(0, used);
            if (FCarry.size() > MaxTagBytes) MakeUnsure();
        }
    }
    if (Unsure() || !FCarry.empty()) return;
    const std::size_t used = Run(data + at, size - at, false);
    if (!Unsure()) FCarry.assign(data + at + used, size - at - used);
}

void TXLSExtentScan::End()
{
    if (Unsure()) return;
    const std::size_t used = FCarry.empty() ? 0 : Run(FCarry.data(), FCarry.size(), true);
    // a part that ends inside markup or with elements open was cut short
    if (Unsure() || used < FCarry.size() || !FSkipTo.empty() || FDepth != 0) {
        MakeUnsure();
        return;
    }
    FCarry.clear();
    FResult.State = TXLSMeasuredExtent::Known;
}

std::size_t TXLSExtentScan::Run(const char *data, std::size_t size, bool final)
{
    std::size_t i = 0;
    while (i < size && !Unsure()) {
        if (!FSkipTo.empty()) {
            const std::size_t end = std::string_view(data + i, size - i).find(FSkipTo);
            if (end == std::string_view::npos) {
                // the end mark may begin in the last bytes
                const std::size_t keep = FSkipTo.size() - 1;
                return final ? size : std::max(i, size > keep ? size - keep : 0);
            }
            i += end + FSkipTo.size();
            FSkipTo = {};
            continue;
        }
        const char *lt = FindByte(data + i, size - i, '<');
        if (!lt) return size;
        i = static_cast<std::size_t>(lt - data);
        const std::size_t length = Markup(data + i, size - i, final);
        if (length == 0) return i;
        i += length;
    }
    return Unsure() ? size : i;
}

std::size_t TXLSExtentScan::Markup(const char *data, std::size_t size, bool final)
{
    if (size < 2) {
        if (final) MakeUnsure();
        return 0;
    }
    switch (data[1]) {
    case '/': return EndTag(data, size);
    case '?':
        FSkipTo = "?>";
        return 2;
    case '!': {
        const std::string_view rest(data, size);
        if (rest.starts_with("<!--")) {
            FSkipTo = "-->";
            return 4;
        }
        if (rest.starts_with("<![CDATA[")) {
            FSkipTo = "]]>";
            return 9;
        }
        // a document type, or markup cut before it can be told
        if (size >= 9 || final) MakeUnsure();
        return 0;
    }
    default: return StartTag(data, size);
    }
}

std::size_t TXLSExtentScan::EndTag(const char *data, std::size_t size)
{
    const char *gt = FindByte(data + 2, size - 2, '>');
    if (!gt) {
        if (size > MaxTagBytes) MakeUnsure();
        return 0;
    }
    const std::size_t length = static_cast<std::size_t>(gt - data) + 1;
    std::string_view name(data + 2, length - 3);
    while (!name.empty() && IsSpace(name.back())) name.remove_suffix(1);
    if (FDepth <= 0) {
        MakeUnsure();
        return 0;
    }
    static constexpr std::string_view Names[] = {{}, "sheetData", "row", "c"};
    if (FDepth <= 4 && FKinds[FDepth] != kOther && name != Names[FKinds[FDepth]]) {
        MakeUnsure();
        return 0;
    }
    --FDepth;
    return length;
}

// Mirrors the tokeniser's reading of a start tag: the name up to a space, "/" or ">", then
// attributes as name = quoted value.
std::size_t TXLSExtentScan::StartTag(const char *data, std::size_t size)
{
    auto cut = [&]() -> std::size_t {
        if (size > MaxTagBytes) MakeUnsure();
        return 0;
    };
    auto odd = [&]() -> std::size_t {
        MakeUnsure();
        return 0;
    };
    std::size_t i = 1;
    while (i < size && !IsSpace(data[i]) && data[i] != '/' && data[i] != '>') {
        if (data[i] == '<') return odd();
        ++i;
    }
    if (i >= size) return cut();
    const std::string_view name(data + 1, i - 1);
    std::string_view r;
    bool hasR = false, empty = false;
    for (;;) {
        while (i < size && IsSpace(data[i])) ++i;
        if (i >= size) return cut();
        const char c = data[i];
        if (c == '>') break;
        if (c == '/') {
            if (i + 1 >= size) return cut();
            if (data[i + 1] != '>') return odd();
            empty = true;
            ++i;
            break;
        }
        if (c == '<') return odd();
        const std::size_t nameStart = i;
        while (i < size && !IsSpace(data[i]) && data[i] != '=' && data[i] != '>' && data[i] != '/' && data[i] != '<') ++i;
        const std::string_view attribute(data + nameStart, i - nameStart);
        while (i < size && IsSpace(data[i])) ++i;
        if (i >= size) return cut();
        if (data[i] != '=') return odd();
        ++i;
        while (i < size && IsSpace(data[i])) ++i;
        if (i >= size) return cut();
        const char quote = data[i];
        if (quote != '"' && quote != '\'') return odd();
        // One pass over the value, which is a few bytes in a sheet: its end, a '<' (never in a
        // value a writer makes) and any entity.
        const std::size_t valueStart = ++i;
        std::size_t valueEnd = valueStart;
        bool entity = false;
        for (; valueEnd < size && data[valueEnd] != quote; ++valueEnd) {
            if (data[valueEnd] == '<') return odd();
            entity |= data[valueEnd] == '&';
        }
        if (valueEnd >= size) return cut();
        const std::string_view value(data + valueStart, valueEnd - valueStart);
        if (attribute == "r") {
            // a second one, or one with entities, could read otherwise than it looks
            if (hasR || entity) return odd();
            hasR = true;
            r = value;
        }
        i = valueEnd + 1;
    }
    Element(name, r, hasR, empty);
    return Unsure() ? 0 : i + 1;
}

void TXLSExtentScan::Element(std::string_view name, std::string_view r, bool hasR, bool empty)
{
    const int depth = FDepth + 1;
    // a child element (a value, formula or text) makes the cell open one that may hold a value
    if (depth == 5 && FKinds[4] == kCell && !FCellCounted) {
        FCellCounted = true;
        FResult.LastCol = std::max(FResult.LastCol, FCol);
        FResult.LastRow = std::max(FResult.LastRow, FRow);
    }
    // The tokeniser knows these elements by place and local name, in the namespace a prefix may
    // name: the scan does not follow namespaces, so a prefixed one in such a place is beyond it.
    const std::string_view local = LocalName(name);
    TKind kind = kOther;
    if (depth == 2 && local == "sheetData") kind = kSheetData;
    else if (depth == 3 && FKinds[2] == kSheetData && local == "row") kind = kRow;
    else if (depth == 4 && FKinds[3] == kRow && local == "c") kind = kCell;
    if (local.size() != name.size() && (kind != kOther || (depth == 1 && local == "worksheet"))) return MakeUnsure();
    if (kind == kRow) Row(r, hasR);
    else if (kind == kCell) Cell(r, hasR, empty);
    if (empty) return;
    ++FDepth;
    if (FDepth <= 4) FKinds[FDepth] = kind;
}

void TXLSExtentScan::Row(std::string_view r, bool hasR)
{
    // a row left without a number by its first cell
    if (FRowFromCell) return MakeUnsure();
    if (FFromRow && !hasR) {
        FFromRow = false;
        FRowFromCell = true;
        return;
    }
    int number = FRow + 1;
    if (hasR) {
        if (!ReadNumber(r, number) || number > XLSMaxRow + 1) return MakeUnsure();
        --number;
    }
    // rows out of order would change rows already handed on
    if (number <= FRow || number > XLSMaxRow) return MakeUnsure();
    FRow = number;
    FCol = -1;
    if (FFromRow) {
        FFromRow = false;
        FFirstRow = number;
        FFirstRowNumbered = true;
    }
}

void TXLSExtentScan::Cell(std::string_view r, bool hasR, bool empty)
{
    int col, row;
    if (!hasR || !ReadCellRef(r, col, row)) return MakeUnsure();
    if (FRowFromCell) {
        FRowFromCell = false;
        FRow = FFirstRow = row;
        FCol = -1;
    }
    if (row != FRow || col <= FCol) return MakeUnsure();
    FCol = col;
    FCellCounted = empty;
}
