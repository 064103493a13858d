#pragma once
// The BIFF record reader: walks the records of a workbook stream (BIFF8, BIFF5/7 and raw BIFF2 to
// BIFF4 files) and fills the workbook model with the sheet list, the shared strings, the number
// formats and cell formats, and the cells of every worksheet. Formulas are not evaluated: a
// formula cell keeps the result the file cached for it.
#include "spreadsheet/xls/BIFF_Stream.h"
#include "spreadsheet/xls/BIFF_Utils.h"
#include "spreadsheet/cells/XLSCellMMU.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

class TBIFFBook;
class TXmManager;
class TXmDataWorksheet;

// The password that the binary format uses for workbooks that are only write-protected.
extern const QString BIFFDefaultPassword;

class TXLSReadII {
public:
    TXLSReadII(TBIFFBook &book, TXmManager &model);
    ~TXLSReadII();

    // Reads the file by name, or the given bytes when content is not null.
    void ReadWorkbook(const QString &fileName, const QByteArray *content = nullptr);
    // The damage the read stopped at (a record that runs past the end of the workbook stream);
    // empty when there was none.
    const QString &Damage() const { return FDamage; }

private:
    // One BOUNDSHEET entry: a sheet of the workbook and where its substream starts.
    struct SheetEntry {
        QString name;
        uint32_t streamOffset = 0;
        uint8_t state = 0;      // 0 visible, 1 hidden, 2 very hidden
        uint8_t type = 0;       // 0 worksheet or dialog, 1 macro sheet, 2 chart, 6 VB module
        int modelIndex = -1;    // the model sheet, for worksheets only
        bool taken = false;
    };

    void OpenStream(const QString &fileName, const QByteArray *content);
    void DetectVersion();
    void ReadRecords();
    void HandleRecordAt(qint64 recordOffset);
    void HandleCellRecord(uint16_t id);
    QString RecordErrorText(qint64 recordOffset, const QString &message) const;
    [[noreturn]] void RaiseError(int code);
    void HandleBOF(qint64 recordOffset);
    void BeginSubstream(qint64 recordOffset, uint16_t sheetType);
    // The entry may be missing where the sheet list names no substream at this offset.
    void WarnMacroSheetSkipped(const SheetEntry *entry, qint64 recordOffset) const;
    void HandleEOF();
    bool AllSheetsRead() const;

    // Workbook globals
    void ReadBoundSheet(qint64 payloadOffset);
    void ReadFilePass();
    void ReadSST();
    void ReadFormat();
    void ReadXF();
    void ReadFont();
    void ReadCodePage();

    // Cells
    void ReadDimensions();
    void ReadRow();
    void FlushRowHeaders();
    void ReadFormula();
    bool ReadFormulaString(QString &text);
    // Appends to text the characters that continue in CONTINUE records, up to count in all.
    void ReadStringContinuation(int count, QString &text);
    void ReadLabel();
    void AddCellNumber(int col, int row, int xf, double value);
    void AddBoolErr(int col, int row, int xf, uint8_t value, uint8_t isError);

    // Payload fields; every handler first checks with Need that the record holds them.
    void Need(int bytes) const;
    // Makes the next Length bytes the current payload (decrypted when asked and encrypted).
    void ReadPayload(int length, bool decrypt);
    // Right after a record's header: its length must fit in what the stream has left, else the
    // read ends there as damaged.
    void NeedWholeRecord(uint16_t id, int length) const;
    uint8_t U8(int at) const { return FPayload[at]; }
    uint16_t U16(int at) const { return qFromLittleEndian<uint16_t>(FPayload + at); }
    uint32_t U32(int at) const { return qFromLittleEndian<uint32_t>(FPayload + at); }
    double F64(int at) const
    {
        double v;
        std::memcpy(&v, FPayload + at, sizeof v);
        return v;  // the format and every supported platform store doubles little-endian
    }
    int CellXF(int at) const { return U16(at) + 1; }  // position 0 of the model's XF list is the default XF
    // A BIFF8 string at offset at: a character count of countBytes bytes, a flags byte, optional
    // rich and phonetic parts, then the characters. consumed receives its size.
    QString UnicodeString(int at, int countBytes, int *consumed = nullptr) const;
    // An 8-bit string of BIFF5 and older at offset at, through the workbook's code page.
    QString ByteString(int at, int countBytes) const;
    QString CodePageText(const uint8_t *bytes, int count) const;

    bool IsBIFF8() const { return FVersion >= bfvBIFF8; }
    TXLSCellMMU &Cells();

    TBIFFBook &FBook;
    TXmManager &FModel;
    TXLSStream FStream;
    QString FFileName;
    int FVersion = bfvBIFF8;
    TBIFFHeader FHeader;
    std::vector<uint8_t> FBuffer;  // the decrypted payload of an encrypted workbook's record
    const uint8_t *FPayload = nullptr;  // the current record's payload: in the stream or in FBuffer
    int FLength = 0;               // its length
    int FRecordCount = 0;
    QString FDamage;

    std::vector<SheetEntry> FSheets;
    int FNextSheet = 0;            // the next BOUNDSHEET entry in file order, when offsets do not match
    int FDepth = 0;                // 0 between substreams, 1 in one, more inside an embedded one
    bool FInGlobals = false;
    bool FSkipping = false;        // inside a substream whose records are not read (chart, macro sheet)
    int FSkipDepth = 0;
    bool FDone = false;
    bool FInUserView = false;
    TXmDataWorksheet *FCurrentSheet = nullptr;
    mutable TBiffCodePage FCodePage;
    int FOldFormatCount = 0;       // FORMAT records of BIFF2 to BIFF4, which number them by position
    int FFontCount = 0;            // FONT records read
    std::vector<char16_t> FChars;  // scratch for strings
    std::vector<std::pair<int, TXLSRowHeader>> FRowHeaders;  // ROW records of the current sheet
};
