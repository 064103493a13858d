/*
 * Loads a workbook package into the model in a fixed order: styles, shared strings, the workbook
 * part, then the sheets one after another. The early steps leave the format count, the string
 * count and the date system that the cell code needs to check and convert values. A sheet's rows
 * and cells go from the parser's callbacks through StoreRow and StoreCell into a sink, which is
 * either the cell store itself or a pipeline that a second thread fills. The last sheet may be
 * left pending when ReadWorkbook returns; ReadOn then plays it piece by piece until it ends or
 * AbandonRead drops it. Messages take the same path as the cells while a sheet is parsed, and are
 * told directly at other times.
 */
#include "spreadsheet/xlsx/XLSReadXLSX.h"

#include "frame/base/ULog.h"
#include "frame/base/UException.h"
#include "spreadsheet/cells/XmManager.h"
#include "spreadsheet/xlsx/XLSRowTracker.h"
#include "spreadsheet/xlsx/XLSSheetPipeline.h"
#include "spreadsheet/xlsx/XmUtils.h"
#include "spreadsheet/xlsx/xpParserXLSX.h"

#include <cmath>
#include <cstring>
#include <system_error>

namespace {

// The values are bit positions in FWarnedKinds, a 32-bit mask, so they must stay below 32.
enum TWarningKind { wkUnknownType, wkNotANumber, wkNotADate, wkUnknownError, wkBadStyle };

// Used for message texts; cell values are decoded by Wide, which reuses its buffer and resolves
// escapes.
QString Utf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is shifted by 399 first to round down;
    // yoe then stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Takes exactly count digits off the front: "2020-01-31" with count 4 gives 2020 and leaves
// "-01-31". A sign or blank is refused. On failure s is left as it was, but value may already have
// been overwritten.
bool ReadDigits(std::string_view &s, int count, int &value)
{
    if (s.size() < static_cast<std::size_t>(count)) return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9') return false;
        value = value * 10 + (s[static_cast<std::size_t>(i)] - '0');
    }
    s.remove_prefix(static_cast<std::size_t>(count));
    return true;
}

// Takes c off the front when it is there. Otherwise s is unchanged, so ReadTime can also use this
// to test for optional parts.
bool Expect(std::string_view &s, char c)
{
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

// "hh:mm[:ss[.fff]]" as a fraction of a day.
bool ReadTime(std::string_view &s, double &fraction)
{
    int h, m, sec = 0;
    if (!ReadDigits(s, 2, h) || !Expect(s, ':') || !ReadDigits(s, 2, m)) return false;
    double seconds = 0;
    if (Expect(s, ':')) {
        if (!ReadDigits(s, 2, sec)) return false;
        seconds = sec;
        if (Expect(s, '.')) {
            // The fraction may have any number of digits, each worth a tenth of the one before:
            // ".25" adds 0.2 and then 0.05.
            double scale = 0.1;
            while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
                seconds += (s.front() - '0') * scale;
                scale /= 10;
                s.remove_prefix(1);
            }
        }
    }
    // Hour 24 and a leap second (60.x) pass. "24:00" yields the fraction 1.0, which after a date
    // gives the serial of the next day's midnight; "10:30:00" gives 37800 / 86400 = 0.4375.
    if (h > 24 || m > 59 || seconds >= 61) return false;
    fraction = (h * 3600 + m * 60 + seconds) / 86400.0;
    // a zone ("Z", "+01:00") is ignored: the sheet shows the time as written
    if (Expect(s, 'Z')) return s.empty();
    // The offset is parsed only to check its form and to see that nothing follows it; zh and zm
    // are not used, so "10:30+01:00" is still 0.4375.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        s.remove_prefix(1);
        int zh, zm;
        return ReadDigits(s, 2, zh) && Expect(s, ':') && ReadDigits(s, 2, zm) && s.empty();
    }
    return true;
}

}  // namespace

// Parses the text by fixed positions and writes serial only on success, so a caller can fall back
// to the text when this returns false. Trailing blanks are dropped, leading ones are not.
bool IsoTextToSerialDate(std::string_view text, bool date1904, double &serial)
{
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string_view s = text;
    double fraction = 0;
    // A colon in third place marks a time without a date, since a date has a digit of its year
    // there. The result is then a bare fraction of a day, the same in both date systems.
    if (s.size() >= 3 && s[2] == ':') {
        if (!ReadTime(s, fraction) || !s.empty()) return false;
        serial = fraction;
        return true;
    }
    int y, m, d;
    if (!ReadDigits(s, 4, y) || !Expect(s, '-') || !ReadDigits(s, 2, m) || !Expect(s, '-') || !ReadDigits(s, 2, d)) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    // Whatever follows the day must be 'T' and a complete time; a date with other text behind it
    // is refused.
    if (!s.empty()) {
        if (!Expect(s, 'T') || !ReadTime(s, fraction) || !s.empty()) return false;
    }
    // The 1900 date system has a 29 February 1900 (serial 60); any other day past its month's end
    // is no date, and is kept as the text it is rather than moved into the next month.
    if (!date1904 && y == 1900 && m == 2 && d == 29) {
        serial = 60 + fraction;
        return true;
    }
    static constexpr int MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leapYear = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > MonthDays[m - 1] + (m == 2 && leapYear ? 1 : 0)) return false;
    const std::int64_t days = DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    std::int64_t value;
    // In the 1904 system the first day, 1904-01-01, is serial 0; an earlier date gives a negative
    // value and is refused below.
    if (date1904) {
        value = days - DaysFromCivil(1904, 1, 1);
    } else {
        // Counting from 1899-12-30 is right from 1900-03-01 on, which gets 61. Earlier dates are
        // one too high because of the extra day, so 1900-02-28 goes from 60 to 59 and 1900-01-01
        // from 2 to 1.
        value = days - DaysFromCivil(1899, 12, 30);
        // the 1900 date system counts a 29 February 1900 that never was
        if (days < DaysFromCivil(1900, 3, 1)) value -= 1;
        if (days < DaysFromCivil(1900, 1, 1)) return false;
    }
    if (value < 0) return false;
    serial = static_cast<double>(value) + fraction;
    return true;
}

// The sheet left being read when ReadWorkbook returned; the pipeline goes first, joining the
// worker that uses the rest.
struct TXLSReadXLSX::TPendingSheet {
    // Belongs to the model, which must therefore outlive the pending read.
    TXmDataWorksheet *Sheet = nullptr;
    // The sheet's position in the model's worksheet list, which Progress reports.
    int Index = -1;
    std::unique_ptr<TXLSOwnerStream> Stream;
    std::unique_ptr<TXPDocXLSX> Document;
    std::unique_ptr<TXLSStoreSink> Store;
    // Built on Store and fed by Pipeline. The order of these members matters: they are destroyed
    // from the last to the first, so a user goes before what it uses.
    std::unique_ptr<TXLSRowTracker> Tracker;
    std::unique_ptr<TXLSSheetPipeline> Pipeline;
};

TXLSReadXLSX::TXLSReadXLSX(const TXLSZipLimits &limits) : FLimits(limits) {}
// A pending read's worker uses this object's buffers and counters, so it has to be gone before
// they are.
TXLSReadXLSX::~TXLSReadXLSX() { AbandonRead(); }

// Makes a fresh parser for one part and connects its messages to Say. The callbacks hold this
// object and look at FSheet when they fire, so a warning names a sheet only while one is current.
std::unique_ptr<TXPDocXLSX> TXLSReadXLSX::NewDocument()
{
    auto document = std::make_unique<TXPDocXLSX>();
    document->OnUnknownName = [this](const QString &text) { Say(TXLSCellSink::UnknownName, text); };
    document->OnWarning = [this](const QString &text) {
        Say(TXLSCellSink::Warning, FSheet ? QStringLiteral("sheet \"%1\": %2").arg(FSheet->Name(), text) : text);
    };
    return document;
}

void TXLSReadXLSX::ReportUnknownName(const QString &text)
{
    FModel->Errors().Warning(text, XLSErrorCode::XmlReadError);
}

void TXLSReadXLSX::Warn(const QString &text) { TLog::GetGlobalLogger()->Warn(FFileName + QStringLiteral(": ") + text); }

void TXLSReadXLSX::WarnDamage(const QString &text) { Say(TXLSCellSink::Damage, text); }

// FSink is set only while ParseWorksheet runs. Styles, strings and the workbook part are read
// without a sink, so their messages are told at once.
void TXLSReadXLSX::Say(TXLSCellSink::TMessage kind, const QString &text)
{
    if (FSink) FSink->Message(kind, text);
    else Tell(kind, text);
}

void TXLSReadXLSX::Tell(TXLSCellSink::TMessage kind, const QString &text)
{
    // Changed values are damage as well, hence the fall through. Only the first damage text is
    // kept for Damage(), while each one is logged.
    switch (kind) {
    case TXLSCellSink::UnknownName: ReportUnknownName(text); return;
    case TXLSCellSink::ChangedValues:
        FValuesDamaged = true;
        [[fallthrough]];
    case TXLSCellSink::Damage:
        if (FDamage.isEmpty()) FDamage = text;
        Warn(text);
        return;
    case TXLSCellSink::Warning: Warn(text); return;
    }
}

// Logs a kind of problem for its first cell in a sheet and drops the rest, so a column of bad
// values does not flood the log. ReadWorksheet clears the mask for the next sheet.
void TXLSReadXLSX::WarnOnce(int kind, const TCT_Cell &cell, const QString &text)
{
    if (FWarnedKinds & (1u << kind)) return;
    FWarnedKinds |= 1u << kind;
    Say(TXLSCellSink::Warning, QStringLiteral("sheet \"%1\", cell %2: %3 (further cells of the sheet like it are not reported)")
                                   .arg(FSheet->Name(), ColRowToRef(cell.Col, cell.Row), text));
}

void TXLSReadXLSX::CellError(const TCT_Cell &cell, const QString &text) const
{
    throw Exception(QStringLiteral("cell %1: %2").arg(ColRowToRef(cell.Col, cell.Row), text));
}

// The returned view points into FWide and holds only until the next call; a caller that needs two
// texts at once must copy the first, as StoreFormulaCell does.
QStringView TXLSReadXLSX::Wide(std::string_view utf8)
{
    // Without the reset, a sequence cut off at the end of one text could carry over into the next.
    FDecoder.resetState();
    // An upper bound on the decoded length. The buffer grows when needed and is never shrunk, so
    // after the longest text no more memory is allocated.
    const qsizetype room = FDecoder.requiredSpace(static_cast<qsizetype>(utf8.size()));
    if (FWide.size() < static_cast<std::size_t>(room)) FWide.resize(static_cast<std::size_t>(room));
    QChar *begin = reinterpret_cast<QChar *>(FWide.data());
    QChar *end = FDecoder.appendToBuffer(begin, QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    qsizetype length = end - begin;
    // Escapes start with an underscore, so a text without one skips the second pass. Decoding
    // works in place and returns the new, possibly shorter, length.
    if (std::memchr(utf8.data(), '_', utf8.size())) length = DecodeXmlEscapes(FWide.data(), length);
    return QStringView(FWide.data(), length);
}

void TXLSReadXLSX::ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName)
{
    // A read still pending from an earlier call is ended first, since its worker uses the package
    // and the state about to be replaced.
    AbandonRead();
    FModel = &model;
    FFileName = fileName;
    FCellCount = FRowCount = 0;
    FPackage = std::make_unique<TOPC_XLSX>();
    struct Closer {
        TXLSReadXLSX *r;
        ~Closer()
        {
            // Runs on a normal return and on an exception. With a sheet pending the package stays
            // open for its worker, and AbandonRead closes it later.
            if (!r->FPending) r->CloseRead();
        }
    } closer{this};

    FDamage.clear();
    FValuesDamaged = false;
    FPackage->OnWarning = [this](const QString &text) { WarnDamage(text); };
    FPackage->OnChecksumMismatch = [this](const QString &text) { Say(TXLSCellSink::ChangedValues, text); };
    FPackage->Open(&stream, FLimits);
    // The sheets come last because cells are checked against FXFCount and FSSTCount and dates need
    // Date1904, which these three calls set.
    ReadStyles();
    ReadSharedStrings();
    ReadWorkbookPart();

    // The list is moved out and left empty in the workbook; the sheets that can be read are
    // entered among the worksheets instead, in file order.
    std::vector<TXmSheet> sheets = std::move(model.Workbook().Sheets);
    model.Workbook().Sheets.clear();
    for (const TXmSheet &s : sheets) {
        if (!SheetCanBeRead(s)) continue;
        TXmDataWorksheet &sheet = model.Worksheets().Add(s.SheetId > 0 ? s.SheetId : -1);
        sheet.SetName(s.Name);
        sheet.State = s.State;
        sheet.RId = s.RId;
    }
    for (int i = 0; i < model.Worksheets().Count(); ++i) {
        TXmDataWorksheet &sheet = model.Worksheets().GetItems(i);
        try {
            // The last flag follows the position in the list, not the kind of sheet: when a chart
            // sheet stands last, no sheet is left pending.
            ReadWorksheet(sheet, i, i + 1 == model.Worksheets().Count());
        } catch (const Exception &e) {
            throw Exception(QStringLiteral("sheet \"%1\": %2").arg(sheet.Name(), e.Message()));
        }
    }
}

// A sheet whose part can not be found is left out rather than ending the load: the other sheets
// still hold their data.
bool TXLSReadXLSX::SheetCanBeRead(const TXmSheet &sheet)
{
    QString why;
    const TOPCItem *item = sheet.RId.isEmpty() ? nullptr : FPackage->GetSheetItem(sheet.RId);
    if (sheet.RId.isEmpty())
        why = QStringLiteral("it has no relationship id");
    else if (!item)
        why = QStringLiteral("its relationship id \"%1\" names no part").arg(sheet.RId);
    else if (item->Type() == OPCRelType::Worksheet && FPackage->Zip().IndexOf(item->GetPartName()) < 0)
        why = QStringLiteral("its part %1 is missing").arg(item->GetPartName().isEmpty() ? item->Target() : item->GetPartName());
    if (why.isEmpty()) return true;
    WarnDamage(QStringLiteral("sheet \"%1\" is skipped: %2").arg(sheet.Name, why));
    return false;
}

void TXLSReadXLSX::ReadStyles()
{
    TXmDataStyleSheet &styles = FModel->StyleSheet();
    // Set before the part is looked for, so a workbook without styles still has a valid count to
    // check cell formats against.
    FXFCount = styles.XFs().Count();
    TOPCItem *item = FPackage->Workbook()->FindOneByType(OPCRelType::Styles);
    if (!item) return;
    // the formats only change how values are shown: a workbook whose style part is lost is still read
    std::unique_ptr<TXLSOwnerStream> stream = FPackage->OpenPart(item->GetPartName());
    if (!stream) {
        // Logged with Warn rather than WarnDamage, so a lost style part alone does not show up in
        // Damage().
        Warn(QStringLiteral("the style part %1 is missing; the cells are read without their formats").arg(item->GetPartName()));
        return;
    }
    std::unique_ptr<TXPDocXLSX> document = NewDocument();
    document->LoadFromStream(*stream);
    for (const TCT_NumFmt &format : document->NumFmts) styles.NumberFormats().SetFormat(format.FormatCode, format.NumFmtId);
    // Entries the model already has are overwritten by index and further ones appended, so a
    // format index in the file means the same index in the model.
    auto fill = [](TXmXFs &list, const std::vector<TCT_Xf> &xfs) {
        for (std::size_t i = 0; i < xfs.size(); ++i) {
            TXmXF &xf = static_cast<int>(i) < list.Count() ? list.GetItems(static_cast<int>(i)) : list.Add();
            const TCT_Xf &from = xfs[i];
            xf.NumberFormat = from.NumFmtId;
            xf.Font = from.FontId;
            xf.Fill = from.FillId;
            xf.Border = from.BorderId;
            xf.ParentXF = from.XfId;
            xf.Apply = from.Apply;
            xf.QuotePrefix = from.QuotePrefix;
            xf.PivotButton = from.PivotButton;
        }
    };
    fill(styles.StyleXFs(), document->CellStyleXfs);
    fill(styles.XFs(), document->CellXfs);
    // Counted again after filling: a cell's format must lie in 0 to FXFCount - 1.
    FXFCount = styles.XFs().Count();
}

void TXLSReadXLSX::ReadSharedStrings()
{
    std::unique_ptr<TXLSOwnerStream> stream = FPackage->GetSharedStrings();
    // Stays as it is when the workbook has no string part; a cell that then names a string beyond
    // this count ends the load.
    FSSTCount = FModel->SST().Count();
    if (!stream) return;
    std::unique_ptr<TXPDocXLSX> document = NewDocument();
    TXmDataSST &sst = FModel->SST();
    // No string is skipped here, not even an empty one, because cells refer to strings by their
    // position.
    document->OnSi = [&](TCT_Rst &rst) { sst.AddText(Wide(rst.Text)); };
    document->LoadFromStream(*stream);
    FSSTCount = sst.Count();
}

void TXLSReadXLSX::ReadWorkbookPart()
{
    std::unique_ptr<TXLSOwnerStream> stream = FPackage->GetWorkbook();
    std::unique_ptr<TXPDocXLSX> document = NewDocument();
    document->LoadFromStream(*stream);
    // The kind of a part is known only once it has been parsed, so the check follows the load.
    if (document->PartKind() != TXPDocXLSX::pkWorkbook)
        throw Exception(QStringLiteral("%1: the part is not a SpreadsheetML workbook").arg(stream->Name()));
    FModel->Workbook().Date1904 = document->Date1904;
    for (const TCT_Sheet &s : document->Sheets) {
        TXmSheet sheet;
        sheet.Name = s.Name;
        sheet.SheetId = s.SheetId;
        sheet.State = s.State;
        sheet.RId = s.RId;
        FModel->Workbook().Sheets.push_back(sheet);
    }
}

void TXLSReadXLSX::ReadWorksheet(TXmDataWorksheet &sheet, int index, bool last)
{
    FSheet = &sheet;
    FCells = &sheet.Cells();
    FWarnedKinds = 0;
    TOPCItem *item = FPackage->GetSheetItem(sheet.RId);
    // SheetCanBeRead has already removed sheets without an item; this keeps the pointer from being
    // used if one gets here all the same.
    if (!item) throw Exception(QStringLiteral("Can not find worksheet in OPC"));
    // chart sheets, dialog sheets and macro sheets have no cells to import
    if (item->Type() != OPCRelType::Worksheet) {
        Warn(QStringLiteral("sheet \"%1\" is not a worksheet (%2); it is read without cells").arg(sheet.Name(), item->Type()));
        return;
    }
    std::unique_ptr<TXLSOwnerStream> stream = FPackage->GetSheet(sheet.RId);
    std::unique_ptr<TXPDocXLSX> document = NewDocument();
    // The store reports through Tell, not Say: when a sheet is read on one thread FSink is this
    // very store, and Say would hand the message back to it.
    auto store = std::make_unique<TXLSStoreSink>(*FCells, FModel->SST(),
                                                 [this](TXLSCellSink::TMessage kind, const QString &text) { Tell(kind, text); });
    // The inflated size decides, by default from 1048576 bytes on.
    const bool pipelined = stream->Size() >= FPipelineFrom && !SingleThreadedRead();
    // Only the last sheet can be left unfinished: there is one FPending, and FSheet, FCells and
    // the warning mask belong to one sheet at a time.
    if (pipelined && last && FEarlyRows && !WholeSheetRead()) {
        auto pending = std::make_unique<TPendingSheet>();
        pending->Sheet = &sheet;
        pending->Index = index;
        pending->Stream = std::move(stream);
        pending->Document = std::move(document);
        pending->Store = std::move(store);
        StartPending(std::move(pending));
        return;
    }
    // The lambda parses on the worker while the store is filled on this thread. Run must have
    // returned before FinishWorksheet looks at the document.
    if (pipelined)
        TXLSSheetPipeline::Run([&](TXLSCellSink &sink) { ParseWorksheet(*document, *stream, sink); }, *store);
    else
        ParseWorksheet(*document, *stream, *store);
    FinishWorksheet(*document, *stream);
}

void TXLSReadXLSX::StartPending(std::unique_ptr<TPendingSheet> pending)
{
    TPendingSheet &p = *pending;
    p.Tracker = std::make_unique<TXLSRowTracker>(*p.Store);
    // Plain pointers for the worker's lambda. They stay valid when pending is moved into FPending,
    // since only the ownership moves and the objects remain where they are.
    TXPDocXLSX *document = p.Document.get();
    TXLSOwnerStream *stream = p.Stream.get();
    try {
        // the part is scanned for its extent as it is inflated, for when it declares no area
        stream->ReadAheadMeasuring();
        p.Pipeline = std::make_unique<TXLSSheetPipeline>(
            [this, document, stream](TXLSCellSink &sink) { ParseWorksheet(*document, *stream, sink); }, *p.Tracker);
    } catch (const std::system_error &) {
        // no thread to be had: the sheet is read here and now
        ParseWorksheet(*document, *stream, *p.Store);
        // FPending is still empty here, so the sheet counts as read and ReadWorkbook closes the
        // package as usual.
        FinishWorksheet(*document, *stream);
        return;
    }
    FPending = std::move(pending);
}

void TXLSReadXLSX::FinishWorksheet(TXPDocXLSX &document, TXLSOwnerStream &stream)
{
    if (document.PartKind() != TXPDocXLSX::pkWorksheet)
        throw Exception(QStringLiteral("%1: the part is not a SpreadsheetML worksheet").arg(stream.Name()));
    TXLSDimension &dimension = FCells->Dimension();
    // Reset first, so a missing, unreadable or rowless reference leaves the default dimension and
    // not one from before.
    dimension = TXLSDimension();
    TXLSArea area;
    if (document.HasDimension && ParseRef(document.DimensionRef, area) && area.Row1 >= 0) {
        dimension.FirstRow = area.Row1;
        dimension.LastRow = area.Row2;
        dimension.FirstCol = area.Col1;
        dimension.LastCol = area.Col2;
    }
}

// While a sheet is pending the tracker's figures are given with the sheet's index; afterwards the
// last figures remain, with Sheet at -1.
TXLSReadProgress TXLSReadXLSX::Progress() const
{
    if (!FPending) return FEndProgress;
    TXLSReadProgress progress = FPending->Tracker->Progress();
    progress.Sheet = FPending->Index;
    return progress;
}

// Returns true while there may be more to play. Once the pipeline has run out, the worker is
// joined, the tracker closed and the dimension set, in that order, as the document must no longer
// be in use by then.
bool TXLSReadXLSX::ReadOn()
{
    if (!FPending) return false;
    try {
        if (FPending->Pipeline->PlayNext()) return true;
        FPending->Pipeline.reset();
        FPending->Tracker->End();
        FinishWorksheet(*FPending->Document, *FPending->Stream);
    } catch (const Exception &e) {
        // Taken before AbandonRead, which destroys the pending read that leads to the sheet.
        const QString name = FPending->Sheet->Name();
        AbandonRead();
        throw Exception(QStringLiteral("sheet \"%1\": %2").arg(name, e.Message()));
    } catch (...) {
        AbandonRead();
        throw;
    }
    AbandonRead();
    return false;
}

// Passes on to the tracker how many rows the caller has already handed out and whether it did so
// on the strength of the declared area. Does nothing when no sheet is pending.
void TXLSReadXLSX::RelyOn(int rowsHandedOn, bool onDeclaredArea)
{
    if (!FPending) return;
    FPending->Tracker->RelyOn(rowsHandedOn, onDeclaredArea);
    // the area is settled: a scan for it still running is no longer wanted
    if (onDeclaredArea) FPending->Stream->StopMeasuring();
}

TXLSMeasuredExtent TXLSReadXLSX::MeasureExtent() { return FPending ? FPending->Stream->MeasureExtent() : TXLSMeasuredExtent(); }

void TXLSReadXLSX::TakeArea(int lastCol, int lastRow)
{
    // Gives the tracker an area from the first column and row to the given ones, as if the file
    // had declared it. The arguments run first column, first row, last column, last row, as in
    // ParseWorksheet.
    if (FPending) FPending->Tracker->DeclaredArea(0, 0, lastCol, lastRow);
}

// Ends a read at any stage and may be called with none pending, but a second call then replaces
// the kept progress with an empty one.
void TXLSReadXLSX::AbandonRead()
{
    FEndProgress = TXLSReadProgress();
    if (FPending) FEndProgress = FPending->Tracker->Progress();
    FEndProgress.Sheet = -1;
    // Must come before CloseRead: this joins the worker, which reads from a stream of the package
    // that CloseRead destroys.
    FPending.reset();
    CloseRead();
}

void TXLSReadXLSX::CloseRead()
{
    FPackage.reset();
    FSheet = nullptr;
    FCells = nullptr;
}

bool TXLSReadXLSX::WholeSheetRead() { return qEnvironmentVariableIntValue("RONDELO_WHOLE_SHEET_READ") == 1; }

bool TXLSReadXLSX::SingleThreadedRead() { return qEnvironmentVariableIntValue("RONDELO_SINGLE_THREADED_READ") == 1; }

// Runs on the worker thread of a pipelined read: it may touch the document, the stream and the
// parse state (FWide, the warned kinds, the counts), never the model.
void TXLSReadXLSX::ParseWorksheet(TXPDocXLSX &document, TXpSource &stream, TXLSCellSink &sink)
{
    struct Reset {
        TXLSReadXLSX *r;
        // Clears both pointers even when parsing throws, so later messages do not go to a sink
        // that is gone.
        ~Reset() { r->FSink = nullptr, r->FDocument = nullptr; }
    } reset{this};
    FSink = &sink;
    FDocument = &document;
    // The dimension element comes before the rows: it is told before the first cell or row.
    bool areaTold = false;
    // Both callbacks hold a copy of this lambda, but the copies share the one areaTold, so the
    // area is told once. They refer to this call's locals, so the document must not be parsed
    // again after it returns. A sheet without rows or cells never gets here; FinishWorksheet sets
    // its dimension all the same.
    auto tellArea = [this, &document, &areaTold] {
        if (areaTold) return;
        areaTold = true;
        TXLSArea area;
        if (document.HasDimension && ParseRef(document.DimensionRef, area) && area.Row1 >= 0)
            FSink->DeclaredArea(area.Col1, area.Row1, area.Col2, area.Row2);
    };
    document.OnRow = [this, tellArea](TCT_Row &row) {
        tellArea();
        StoreRow(row);
    };
    document.OnCell = [this, tellArea](TCT_Cell &cell) {
        tellArea();
        try {
            StoreCell(cell);
        } catch (const Exception &e) {
            // Passed through the document so that the message carries the place in the part as
            // well as the cell.
            FDocument->Fail(e.Message());
        }
    };
    document.LoadFromStream(stream);
}

void TXLSReadXLSX::StoreRow(const TCT_Row &row)
{
    ++FRowCount;
    TXLSRowHeader header;
    header.Flags = static_cast<std::uint8_t>((row.Hidden ? TXLSRowHeader::Hidden : 0) | (row.CustomFormat ? 2 : 0) |
                                             (row.Collapsed ? TXLSRowHeader::Collapsed : 0) | (row.ThickTop ? TXLSRowHeader::ThickTop : 0) |
                                             (row.ThickBot ? TXLSRowHeader::ThickBottom : 0) | (row.Ph ? TXLSRowHeader::Phonetic : 0));
    // A row format that does not exist becomes 0 without a warning, unlike a cell's.
    header.Style = static_cast<std::uint16_t>(row.S > 0 && row.S < FXFCount ? row.S : 0);
    header.OutlineLevel = static_cast<std::uint8_t>(std::clamp(row.OutlineLevel, 0, 7));
    // Heights are stored in twentieths of a point: 15 becomes 300. 65535 stands for no height
    // given, so real heights stop at 65534.
    header.Height = row.Ht > 0 ? static_cast<std::uint16_t>(std::min(std::lround(row.Ht * 20), 65534L)) : 65535;
    // Rows are numbered from 1 in the file and from 0 in the sink.
    FSink->RowHeader(row.R - 1, header);
}

void TXLSReadXLSX::StoreCell(const TCT_Cell &cell)
{
    ++FCellCount;
    int xf = cell.S;
    if (xf < 0 || xf >= FXFCount) {
        WarnOnce(wkBadStyle, cell, QStringLiteral("cell format %1 does not exist; the cell is read without a format").arg(xf));
        xf = 0;
    }
    if (cell.HasFormula) {
        StoreFormulaCell(cell, xf);
        return;
    }
    const int col = cell.Col, row = cell.Row;
    const std::string_view v = cell.V;
    // Inline text wins over the declared type, except for a shared string cell, whose value is an
    // index. An inline type without inline text falls back to the plain value.
    if (cell.T == stctInlineStr || (cell.HasInline && cell.T != stctS)) {
        if (cell.HasInline) FSink->Text(col, row, xf, Wide(cell.InlineText));
        else if (cell.HasV) FSink->Text(col, row, xf, Wide(v));
        else FSink->Blank(col, row, xf);
        return;
    }
    // An empty value is a blank cell whatever its type, even for a string; a formula's empty
    // string result is kept instead.
    if (!cell.HasV || v.empty()) {
        FSink->Blank(col, row, xf);
        return;
    }
    switch (cell.T) {
    case stctN: {
        double number;
        if (XmlDouble(v, number)) {
            FSink->Number(col, row, xf, number);
        } else {
            WarnOnce(wkNotANumber, cell, QStringLiteral("\"%1\" is not a number; it is read as text").arg(Utf8(v)));
            FSink->Text(col, row, xf, Wide(v));
        }
        break;
    }
    case stctS: {
        // Text that is no number becomes -1 and fails the same check as an index out of range.
        // With 3 strings, 0 to 2 are valid and "3" ends the load, since there is no text to fall
        // back on.
        const int index = XmlInt(v, -1);
        if (index < 0 || index >= FSSTCount)
            CellError(cell, QStringLiteral("shared string %1 does not exist (the workbook has %2)").arg(Utf8(v)).arg(FSSTCount));
        FSink->SharedText(col, row, xf, index);
        break;
    }
    case stctB: FSink->Boolean(col, row, xf, XmlBool(v)); break;
    case stctE: {
        const int code = ErrorTextToCode(v);
        if (code > 0) {
            FSink->Error(col, row, xf, static_cast<TXmCellError>(code));
        } else {
            // newer error literals (#SPILL!, #CALC!, ...) are kept as their text
            FSink->Text(col, row, xf, Wide(v));
        }
        break;
    }
    case stctD: {
        double serial;
        if (IsoTextToSerialDate(v, FModel->Workbook().Date1904, serial)) {
            FSink->Number(col, row, xf, serial);
        } else {
            WarnOnce(wkNotADate, cell, QStringLiteral("\"%1\" is not a date; it is read as text").arg(Utf8(v)));
            FSink->Text(col, row, xf, Wide(v));
        }
        break;
    }
    case stctStr: FSink->Text(col, row, xf, Wide(v)); break;
    default:
        WarnOnce(wkUnknownType, cell, QStringLiteral("unknown cell type \"%1\"; the value is read as text").arg(Utf8(cell.TypeText)));
        FSink->Text(col, row, xf, Wide(v));
        break;
    }
}

// A formula cell keeps its cached result; without one it is a blank cell, since nothing here
// computes formulas and a made-up 0 would be a wrong value.
void TXLSReadXLSX::StoreFormulaCell(const TCT_Cell &cell, int xf)
{
    const std::string_view v = cell.V;
    // An empty value counts as a result only for type str, where a formula may yield "". Inline
    // text counts only when the cell is declared as inline.
    const bool hasResult = (cell.HasV && (!v.empty() || cell.T == stctStr)) || (cell.HasInline && cell.T == stctInlineStr);
    if (!hasResult) {
        FSink->Blank(cell.Col, cell.Row, xf);
        return;
    }
    TXLSFormulaCell formula;
    formula.Col = cell.Col;
    formula.Row = cell.Row;
    formula.XF = xf;
    formula.OptionFlags = static_cast<std::uint8_t>((cell.F.Aca ? 1 : 0) | (cell.F.Ca ? 2 : 0) | (cell.F.Bx ? 4 : 0));
    // The formula's text and a text result are both decoded: the first is kept aside, since Wide
    // reuses one buffer.
    const QStringView formulaText = Wide(cell.F.Text);
    FFormulaText.resize(formulaText.size());
    std::copy(formulaText.begin(), formulaText.end(), FFormulaText.data());
    formula.FormulaText = FFormulaText;
    auto text = [&](std::string_view utf8) {
        formula.Result = TXLSFormulaCell::Text;
        // Decoded after the formula's text was copied, and Wide is not called again before the
        // sink gets the cell, so the buffer still holds this text.
        formula.TextValue = Wide(utf8);
    };
    auto number = [&](double value) {
        formula.Result = TXLSFormulaCell::Number;
        formula.NumberValue = value;
    };
    switch (cell.T) {
    case stctN: {
        double value;
        if (XmlDouble(v, value)) {
            number(value);
        } else {
            WarnOnce(wkNotANumber, cell, QStringLiteral("\"%1\" is not a number; it is read as text").arg(Utf8(v)));
            text(v);
        }
        break;
    }
    case stctB:
        formula.Result = TXLSFormulaCell::Boolean;
        formula.BooleanValue = XmlBool(v);
        break;
    case stctE: {
        const int code = ErrorTextToCode(v);
        if (code > 0) {
            formula.Result = TXLSFormulaCell::Error;
            formula.ErrorValue = static_cast<TXmCellError>(code);
        } else {
            text(v);
        }
        break;
    }
    case stctD: {
        double serial;
        if (IsoTextToSerialDate(v, FModel->Workbook().Date1904, serial)) {
            number(serial);
        } else {
            WarnOnce(wkNotADate, cell, QStringLiteral("\"%1\" is not a date; it is read as text").arg(Utf8(v)));
            text(v);
        }
        break;
    }
    case stctS: {
        const int index = XmlInt(v, -1);
        if (index < 0 || index >= FSSTCount)
            CellError(cell, QStringLiteral("shared string %1 does not exist (the workbook has %2)").arg(Utf8(v)).arg(FSSTCount));
        formula.Result = TXLSFormulaCell::SharedText;
        formula.SharedIndex = index;
        break;
    }
    // Without inline text v is not empty here, as hasResult has checked.
    case stctInlineStr: text(cell.HasInline ? std::string_view(cell.InlineText) : v); break;
    case stctStr: text(v); break;
    default:
        WarnOnce(wkUnknownType, cell, QStringLiteral("unknown cell type \"%1\"; the value is read as text").arg(Utf8(cell.TypeText)));
        text(v);
        break;
    }
    FSink->Formula(formula);
}
