#pragma once
// The workbook component: reads a workbook file into the model (TXmManager) through the reader that
// fits the file's content, then offers the sheets through TXLSWorksheet.
//
// The binary and the Open XML readers live in libraries that build on this one, so they are handed
// in (SetBiffReader / SetXlsxReader) by whoever creates the component.
#include "frame/base/UFormatSettings.h"
#include "spreadsheet/cells/XLSErrorManager.h"
#include "spreadsheet/cells/XLSSheetData.h"
#include "spreadsheet/cells/XmManager.h"

#include <QString>
#include <exception>
#include <memory>
#include <vector>

class QIODevice;

// A workbook reader. ReadWorkbook fills the model from the file; the model is empty, its version
// set (xvExcel97 for the binary reader, xvExcel2007 for the Open XML reader; the binary reader
// corrects it to the version it finds), and it is in its reading state. The stream is open for
// reading, seekable and at offset 0; fileName names it in messages (and lets a reader reopen it).
// Failures are raised (Exception, or EXLSError through model.Errors()).
//
// A compound file that holds "EncryptedPackage" instead of a workbook stream is an encrypted Open
// XML workbook; the binary reader refuses it as password-protected (error 1003), not as "not a
// workbook".
// How far a read that goes on after ReadWorkbook returned has come: the last sheet of a workbook
// can be handed on row by row while its later rows are still being parsed.
struct TXLSReadProgress {
    int Sheet = -1;         // the model's worksheet still being read; -1 when the read is done
    int RowsComplete = 0;   // rows (0-based) below this have all their cells stored
    bool HasDeclaredArea = false;
    int DeclaredLastCol = -1, DeclaredLastRow = -1;
    int LastValueCol = -1, LastValueRow = -1;  // over the stored cells that hold a value
    int FirstValueCol = -1, FirstValueRow = -1; // and their first; -1 while there is none
    // An empty cell came at or before the furthest place of a cell so far: it may have replaced a
    // value (the later one of a place is kept), so the value columns and rows above may hold none.
    bool BlankOutOfOrder = false;
};

// How far the sheet still being read reaches, as a scan of its bytes ahead of the parse measured it:
// the last row and column (0-based) of a cell that may hold a value. Unsure when the scan could not
// tell; None when no scan runs.
struct TXLSMeasuredExtent {
    enum TState { None, Measuring, Known, Unsure } State = None;
    int LastCol = -1, LastRow = -1;
};

class TXLSWorkbookReader {
public:
    virtual ~TXLSWorkbookReader() = default;
    virtual void ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName) = 0;
    // The first damage the last read went past with a warning (a part lost, a checksum that did
    // not match, ...); empty when there was none.
    virtual QString Damage() const { return QString(); }
    // The last read went past damage that may have changed or cut off the values it read: a zip part
    // whose CRC-32 did not match was read as it inflated, or a binary workbook ended inside a record.
    // An import of such a workbook is not whole, however well its rows were stored.
    virtual bool ValuesDamaged() const { return false; }

    // --- a read still going on (only when ReadWorkbook left its last sheet to be read on)
    virtual TXLSReadProgress Progress() const { return {}; }
    // Stores more of the sheet; false once it is done. Raises the read's error.
    virtual bool ReadOn() { return false; }
    // The caller has handed on the rows below rowsHandedOn and, when onDeclaredArea, relies on the
    // area the sheet declares: a later cell in one of those rows, or a value outside that area,
    // ends the read with an error instead of changing what was already handed on.
    virtual void RelyOn(int /*rowsHandedOn*/, bool /*onDeclaredArea*/) {}
    // For a sheet whose declared area its first rows do not bear out: the extent a scan ahead of the
    // parse measures. The scan runs from the start of the sheet's read to the end of its part, on
    // its own, faster than the parse; it stays Measuring until it gets there, while the caller reads on.
    virtual TXLSMeasuredExtent MeasureExtent() { return {}; }
    // The caller takes the measured extent for the sheet's area: the read holds the values to it as
    // to a declared area (see RelyOn).
    virtual void TakeArea(int /*lastCol*/, int /*lastRow*/) {}
    // Stops the read and its threads; the cells stored so far stay.
    virtual void AbandonRead() {}
};

// The kind of workbook file, by its first bytes.
enum class TXLSFileKind { Unknown, CompoundFile, Zip, RawBiff };
TXLSFileKind SniffWorkbookKind(const char *head, int size);

class TXLSBook {
public:
    TXLSBook();
    ~TXLSBook();
    TXLSBook(const TXLSBook &) = delete;
    TXLSBook &operator=(const TXLSBook &) = delete;

    void SetBiffReader(std::unique_ptr<TXLSWorkbookReader> reader) { FBiffReader = std::move(reader); }
    void SetXlsxReader(std::unique_ptr<TXLSWorkbookReader> reader) { FXlsxReader = std::move(reader); }
    // The locale texts the display texts follow; DefaultFormatSettings() unless set.
    void SetFormatSettings(const TFormatSettings &settings);
    const TFormatSettings &FormatSettings() const { return FFormatSettings; }

    const QString &Filename() const { return FModel.FileName(); }
    void SetFilename(const QString &name) { FModel.SetFileName(name); }
    void Read() { LoadFromFile(Filename()); }
    // Reads the file by its content (compound file or raw BIFF: binary reader; zip: Open XML reader),
    // whatever its extension. Errors reach the caller; the model then holds no sheets.
    void LoadFromFile(const QString &fileName);
    void LoadFromStream(QIODevice &stream);
    TExcelVersion Version() const { return FModel.Version(); }
    // The damage the last read went past (see TXLSWorkbookReader::Damage).
    const QString &Damage() const { return FDamage; }
    // The last read's values may not be the workbook's own (see TXLSWorkbookReader::ValuesDamaged).
    bool ValuesDamaged() const { return FValuesDamaged; }

    // A read may leave its last worksheet to be read on as its rows are needed (see
    // TXLSWorkbookReader): the book then keeps the file open until that sheet is done.
    TXLSReadProgress ReadProgress() const;
    // Stores more of the sheet still being read; false once the read is done. After an error the
    // read stays ended with that error, which every later call raises again.
    bool ReadOn();
    void RelyOn(int rowsHandedOn, bool onDeclaredArea);
    TXLSMeasuredExtent MeasureExtent();
    void TakeArea(int lastCol, int lastRow);
    // Reads the rest of the sheet still being read, if any.
    void ReadToEnd();
    // After ReadOn raised: the rows below this were complete before the error (no cell of theirs
    // came after it).
    int RowsBeforeFailure() const { return FBeforeFailure.RowsComplete; }
    // and the last of those rows that holds a value
    int LastValueRowBeforeFailure() const { return FBeforeFailure.LastValueRow; }
    // Once the sheet read on is done: what its read saw of it (Sheet is then -1).
    const TXLSReadProgress &EndProgress() const { return FEndProgress; }

    // Empties the model and adds count empty sheets ("Sheet1", ...; count clamped to 0..255).
    void ClearWorkbook(int count);

    int GetCount() const { return int(FSheets.size()); }
    TXLSWorksheet &GetItems(int index) { return *FSheets.at(size_t(index)); }
    // The first sheet named name without regard to letter case, or nullptr.
    TXLSWorksheet *FindSheet(const QString &name);
    // Appends an empty sheet named by GetUniqueSheetName.
    TXLSWorksheet &Add();
    QString GetUniqueSheetName() const;

    TXmManager &Model() { return FModel; }
    TXLSErrorManager &Errors() { return FErrors; }

private:
    void ReadWith(TXLSWorkbookReader *reader, TExcelVersion version, QIODevice &stream, const QString &fileName);
    void AfterRead();
    void EndPendingRead();
    void AbandonPendingRead();
    void WrapSheets();

    TXLSErrorManager FErrors;
    TXmManager FModel;
    TFormatSettings FFormatSettings;
    std::vector<std::unique_ptr<TXLSWorksheet>> FSheets;
    std::unique_ptr<TXLSWorkbookReader> FBiffReader;
    std::unique_ptr<TXLSWorkbookReader> FXlsxReader;
    QString FDamage;
    bool FValuesDamaged = false;
    TXLSWorkbookReader *FPending = nullptr;  // the reader whose read goes on
    std::unique_ptr<QIODevice> FPendingFile;
    std::exception_ptr FPendingError;
    TXLSReadProgress FBeforeFailure;
    TXLSReadProgress FEndProgress;
};
