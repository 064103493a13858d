#pragma once
// Reads an .xlsx or .xlsm workbook into the workbook model: number formats and cell formats into
// the style sheet, shared strings into the string table, the sheet list, and every worksheet's
// rows and cells into that sheet's cell store. Formulas are never evaluated: a formula cell keeps
// the result cached in the file (a formula without a cached result is a blank cell).
//
// Worksheets are streamed: each cell goes into the cell store at its end tag. A big worksheet is
// parsed on a worker thread while this thread fills the store (TXLSSheetPipeline).
#include "spreadsheet/cells/XLSBook.h"
#include "spreadsheet/xlsx/XLSCellSink.h"
#include "spreadsheet/xlsx/XLSBookOPC.h"
#include "spreadsheet/xlsx/XLSZip.h"

#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TXmManager;
class TXmDataWorksheet;
struct TXmSheet;
class TXLSCellMMU;
class TXPDocXLSX;
struct TCT_Cell;
struct TCT_Row;
struct TCT_Rst;

class TXLSReadXLSX : public TXLSWorkbookReader {
public:
    explicit TXLSReadXLSX(const TXLSZipLimits &limits = TXLSZipLimits());
    ~TXLSReadXLSX() override;

    void ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName) override;
    QString Damage() const override { return FDamage; }
    bool ValuesDamaged() const override { return FValuesDamaged; }

    std::int64_t CellCount() const { return FCellCount; }
    std::int64_t RowCount() const { return FRowCount; }

    // Worksheet parts of at least this many bytes (inflated) are parsed on a worker thread; smaller
    // ones are not worth a thread. RONDELO_SINGLE_THREADED_READ=1 in the environment keeps every
    // sheet on the calling thread.
    void SetPipelineFrom(std::uint64_t bytes) { FPipelineFrom = bytes; }
    static constexpr std::uint64_t DefaultPipelineFrom = std::uint64_t(1) << 20;
    static bool SingleThreadedRead();

    // With early rows on, a workbook whose last worksheet is parsed on a worker thread is left with
    // that sheet still being read when ReadWorkbook returns: its rows are stored as ReadOn plays
    // them, so the caller can hand the first rows on while the later ones are parsed. The stream
    // given to ReadWorkbook must then stay open until the read is done or abandoned.
    // RONDELO_WHOLE_SHEET_READ=1 (or RONDELO_SINGLE_THREADED_READ=1) keeps whole-sheet reads.
    void SetEarlyRows(bool on) { FEarlyRows = on; }
    static bool WholeSheetRead();
    TXLSReadProgress Progress() const override;
    bool ReadOn() override;
    void RelyOn(int rowsHandedOn, bool onDeclaredArea) override;
    TXLSMeasuredExtent MeasureExtent() override;
    void TakeArea(int lastCol, int lastRow) override;
    void AbandonRead() override;

private:
    void ReadStyles();
    void ReadSharedStrings();
    void ReadWorkbookPart();
    bool SheetCanBeRead(const TXmSheet &sheet);
    void ReadWorksheet(TXmDataWorksheet &sheet, int index, bool last);
    // Leaves the sheet being read on a worker thread; reads it here and now when no thread can be had.
    struct TPendingSheet;
    void StartPending(std::unique_ptr<TPendingSheet> pending);
    // What a sheet's read does once every cell is stored: the part's kind, the declared dimension.
    void FinishWorksheet(TXPDocXLSX &document, TXLSOwnerStream &stream);
    void CloseRead();
    void ParseWorksheet(TXPDocXLSX &document, TXpSource &stream, TXLSCellSink &sink);
    void StoreRow(const TCT_Row &row);
    void StoreCell(const TCT_Cell &cell);
    void StoreFormulaCell(const TCT_Cell &cell, int xf);
    void Warn(const QString &text);
    // A warning about damage read past; the first one is kept for Damage().
    void WarnDamage(const QString &text);
    // A message goes through the sink while a sheet is parsed (it may be on the worker thread), so
    // it is told in its place among the cells; Tell says it.
    void Say(TXLSCellSink::TMessage kind, const QString &text);
    void Tell(TXLSCellSink::TMessage kind, const QString &text);
    void WarnOnce(int kind, const TCT_Cell &cell, const QString &text);
    void ReportUnknownName(const QString &text);
    [[noreturn]] void CellError(const TCT_Cell &cell, const QString &text) const;
    // The UTF-8 text as UTF-16 in a buffer reused for every cell; "_xHHHH_" escapes decoded.
    QStringView Wide(std::string_view utf8);
    std::unique_ptr<TXPDocXLSX> NewDocument();

    TXLSZipLimits FLimits;
    TXmManager *FModel = nullptr;
    QString FFileName;
    QString FDamage;
    bool FValuesDamaged = false;
    std::unique_ptr<TOPC_XLSX> FPackage;
    TXmDataWorksheet *FSheet = nullptr;
    TXLSCellMMU *FCells = nullptr;
    TXLSCellSink *FSink = nullptr;  // while a sheet is parsed: where its cells and messages go
    std::uint64_t FPipelineFrom = DefaultPipelineFrom;
    TXPDocXLSX *FDocument = nullptr;  // the part being read, for the place of errors
    int FXFCount = 1;
    int FSSTCount = 0;
    std::vector<char16_t> FWide;
    QString FFormulaText;
    QStringDecoder FDecoder{QStringDecoder::Utf8};
    std::uint32_t FWarnedKinds = 0;  // per sheet: the kinds of data warning already logged
    std::int64_t FCellCount = 0;
    std::int64_t FRowCount = 0;
    bool FEarlyRows = false;
    std::unique_ptr<TPendingSheet> FPending;
    TXLSReadProgress FEndProgress;  // of the sheet read on, once its read ended (Sheet then -1)
};

// An ISO 8601 date, date-time or time ("2020-01-31", "2020-01-31T10:30:00Z", "10:30:00") as a
// serial date of the workbook's date system; false when the text is not one or the date lies
// before the first day of that system.
bool IsoTextToSerialDate(std::string_view text, bool date1904, double &serial);
