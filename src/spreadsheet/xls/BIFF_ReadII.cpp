#include "spreadsheet/xls/BIFF_ReadII.h"

#include "frame/base/ULog.h"
#include "spreadsheet/cells/XmManager.h"
#include "spreadsheet/xls/BIFFBook.h"

#include <QtEndian>
#include <cstring>

const QString BIFFDefaultPassword = QStringLiteral("VelvetSweatshop");

namespace {

namespace Rec {
constexpr uint16_t Dimensions2 = 0x0000;
constexpr uint16_t Blank2 = 0x0001;
constexpr uint16_t Integer2 = 0x0002;
constexpr uint16_t Number2 = 0x0003;
constexpr uint16_t Label2 = 0x0004;
constexpr uint16_t BoolErr2 = 0x0005;
constexpr uint16_t Formula = 0x0006;  // BIFF2 and BIFF5 to BIFF8
constexpr uint16_t String2 = 0x0007;
constexpr uint16_t Eof = 0x000A;
constexpr uint16_t Format2 = 0x001E;  // BIFF2 and BIFF3
constexpr uint16_t DateMode = 0x0022;
constexpr uint16_t FilePass = 0x002F;
constexpr uint16_t Font = 0x0031;
constexpr uint16_t Continue = 0x003C;
constexpr uint16_t CodePage = 0x0042;
constexpr uint16_t Rk2 = 0x007E;
constexpr uint16_t BoundSheet = 0x0085;
constexpr uint16_t ShrFmla = 0x00BC;
constexpr uint16_t MulRk = 0x00BD;
constexpr uint16_t MulBlank = 0x00BE;
constexpr uint16_t RString = 0x00D6;
constexpr uint16_t XF = 0x00E0;
constexpr uint16_t Sst = 0x00FC;
constexpr uint16_t LabelSst = 0x00FD;
constexpr uint16_t UsersViewBegin = 0x01AA;
constexpr uint16_t UsersViewEnd = 0x01AB;
constexpr uint16_t Dimensions = 0x0200;
constexpr uint16_t Blank = 0x0201;
constexpr uint16_t Number = 0x0203;
constexpr uint16_t Label = 0x0204;
constexpr uint16_t BoolErr = 0x0205;
constexpr uint16_t Formula3 = 0x0206;
constexpr uint16_t String = 0x0207;
constexpr uint16_t Row = 0x0208;
constexpr uint16_t Array = 0x0221;
constexpr uint16_t Font3 = 0x0231;
constexpr uint16_t Table = 0x0236;
constexpr uint16_t XF3 = 0x0243;
constexpr uint16_t Rk = 0x027E;
constexpr uint16_t Formula4 = 0x0406;
constexpr uint16_t Format = 0x041E;
constexpr uint16_t XF4 = 0x0443;
constexpr uint16_t ShrFmla4 = 0x04BC;
}  // namespace Rec

namespace SheetType {
constexpr uint16_t Globals = 0x0005;
constexpr uint16_t Worksheet = 0x0010;
constexpr uint16_t Chart = 0x0020;
constexpr uint16_t MacroSheet = 0x0040;
constexpr uint16_t BIFF4Workbook = 0x0100;
}  // namespace SheetType

constexpr int MaxGlobalsBOFSize = 256;
constexpr int BuiltInXFCount = 22;
// BIFF2 to BIFF4 number their FORMAT records by position; they are kept above the built-in ids.
constexpr int OldFormatBase = XmBuiltInNumberFormatCount;
constexpr int BIFFFontIndexGap = 4;  // the format has no font index 4

bool isBOF(uint16_t id)
{
    return id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
}

[[noreturn]] void recordTooShort()
{
    throw Exception(QStringLiteral("Record is too short"));
}

// A record longer than what its stream has left: the stream was cut off there. It ends the read
// as damaged, not as failed, so the sheets read before it stay.
struct TRecordPastEnd {
    QString Text;
};

// The SST record and its CONTINUE records, joined; ends lists where each record's bytes end, since
// characters that continue in a new record start there with a flags byte of their own.
class TSSTCursor {
public:
    TSSTCursor(const QByteArray &data, const std::vector<int> &ends)
        : FData(reinterpret_cast<const uint8_t *>(data.constData())), FSize(int(data.size())), FEnds(ends) {}

    bool AtEnd() const { return FPos >= FSize; }
    uint8_t U8() { Need(1); return FData[FPos++]; }
    uint16_t U16() { Need(2); const uint16_t v = qFromLittleEndian<uint16_t>(FData + FPos); FPos += 2; return v; }
    uint32_t U32() { Need(4); const uint32_t v = qFromLittleEndian<uint32_t>(FData + FPos); FPos += 4; return v; }
    void Skip(int64_t n) { Need(n); FPos += int(n); }
    const uint8_t *Here() const { return FData + FPos; }
    // Bytes left before the record that holds the position ends.
    int LeftInRecord()
    {
        Locate();
        return FSeg < FEnds.size() ? FEnds[FSeg] - FPos : 0;
    }
    // Whether the position is the first byte of a CONTINUE record (or the end of the data).
    bool AtContinueStart()
    {
        Locate();
        return FSeg > 0 && FEnds[FSeg - 1] == FPos;
    }

private:
    void Locate()
    {
        while (FSeg < FEnds.size() && FEnds[FSeg] <= FPos) ++FSeg;
    }
    void Need(int64_t n) const
    {
        if (n < 0 || FPos + n > FSize) throw Exception(QStringLiteral("CONTINUE record is missing in SST"));
    }
    const uint8_t *FData;
    int FSize;
    int FPos = 0;
    const std::vector<int> &FEnds;
    size_t FSeg = 0;
};

}  // namespace

TXLSReadII::TXLSReadII(TBIFFBook &book, TXmManager &model) : FBook(book), FModel(model)
{
    // A record's length is a 16-bit number: one buffer holds any of them.
    FBuffer.resize(65536 + 8);
}

TXLSReadII::~TXLSReadII() = default;

void TXLSReadII::NeedWholeRecord(uint16_t id, int length) const
{
    const qint64 left = FStream.Remaining();
    if (length <= left) return;
    throw TRecordPastEnd{QString::asprintf("the record of type %.4X at offset %.8X runs past the end of the workbook "
                                           "stream: it declares %d bytes, %lld are left; the workbook is read up to it",
                                           unsigned(id), unsigned(FStream.Position() - TXLSStream::RecordHeaderSize), length,
                                           static_cast<long long>(left))};
}

void TXLSReadII::ReadPayload(int length, bool decrypt)
{
    NeedWholeRecord(FHeader.RecId, length);
    if (decrypt && FStream.Encrypted()) {
        FLength = int(FStream.Read(FBuffer.data(), length));
        FPayload = FBuffer.data();
    } else {
        // A plain record is read where it lies in the stream.
        FPayload = reinterpret_cast<const uint8_t *>(FStream.RawData() + FStream.Position());
        FLength = int(FStream.Skip(length));
    }
}

TXLSCellMMU &TXLSReadII::Cells()
{
    return FCurrentSheet->Cells();
}

void TXLSReadII::Need(int bytes) const
{
    if (bytes > FLength) recordTooShort();
}

QString TXLSReadII::CodePageText(const uint8_t *bytes, int count) const
{
    return FCodePage.Decode(reinterpret_cast<const char *>(bytes), count);
}

QString TXLSReadII::UnicodeString(int at, int countBytes, int *consumed) const
{
    if (FLength < at + countBytes) recordTooShort();
    const int cch = countBytes == 1 ? U8(at) : U16(at);
    int pos = at + countBytes;
    if (pos >= FLength) {
        // Some writers leave out the flags byte of an empty string.
        if (cch != 0) recordTooShort();
        if (consumed) *consumed = pos - at;
        return {};
    }
    const uint8_t flags = U8(pos++);
    int runs = 0;
    int64_t extension = 0;
    if (flags & 0x08) { Need(pos + 2); runs = U16(pos); pos += 2; }
    if (flags & 0x04) { Need(pos + 4); extension = U32(pos); pos += 4; }
    const bool wide = flags & 0x01;
    // A text cut short by the end of its record keeps the characters that are there.
    const int available = (FLength - pos) / (wide ? 2 : 1);
    const int n = qMin(cch, available);
    QString text;
    if (wide) {
        text.resize(n);
        for (int i = 0; i < n; ++i) text[i] = QChar(U16(pos + 2 * i));
        pos += 2 * n;
    } else {
        text = QString::fromLatin1(reinterpret_cast<const char *>(FPayload + pos), n);
        pos += n;
    }
    pos = int(qMin<int64_t>(FLength, pos + int64_t(runs) * 4 + extension));
    if (consumed) *consumed = pos - at;
    return text;
}

QString TXLSReadII::ByteString(int at, int countBytes) const
{
    if (FLength < at + countBytes) recordTooShort();
    const int cch = countBytes == 1 ? U8(at) : U16(at);
    const int pos = at + countBytes;
    return CodePageText(FPayload + pos, qMin(cch, FLength - pos));
}

// --- the main loop ------------------------------------------------------------------------------

void TXLSReadII::ReadWorkbook(const QString &fileName, const QByteArray *content)
{
    FFileName = fileName;
    OpenStream(fileName, content);
    DetectVersion();
    FBook.SetVersion(FVersion);
    FModel.SetVersion(TExcelVersion(FVersion));
    FStream.Seek(0);
    ReadRecords();
}

void TXLSReadII::OpenStream(const QString &fileName, const QByteArray *content)
{
    try {
        const int version = content ? FStream.OpenMemory(*content) : FStream.Open(fileName);
        if (version == bfvUnknown) throw Exception(QStringLiteral("The file is not an Excel workbook"));
        FVersion = version;
    } catch (const EXLSEncryptedPackage &) {
        // An Open XML workbook encrypted under a password: the system has none to give.
        FModel.Errors().Error(QString(), XLSErrorCode::PasswordMissing);
        throw EXLSError(XLSErrorCode::PasswordMissing, TXLSErrorManager::MessageText('E', XLSErrorCode::PasswordMissing, {}));
    }
}

void TXLSReadII::DetectVersion()
{
    TBIFFHeader header;
    if (!FStream.ReadHeader(header) || !isBOF(header.RecId))
        throw Exception(QStringLiteral("The file is not an Excel workbook"));
    // Some writers put a BIFF5 workbook into a stream named "Workbook", or the reverse; the
    // version in the first BOF decides how the records are laid out.
    if (header.RecId == 0x0809 && header.Length >= 2 && FStream.Remaining() >= 2) {
        uint8_t vers[2];
        FStream.ReadPlain(vers, 2);
        const uint16_t v = uint16_t(vers[0] | (vers[1] << 8));
        if (v == 0x0600) FVersion = bfvBIFF8;
        else if (v == 0x0500) FVersion = bfvBIFF5;
    }
}

void TXLSReadII::ReadRecords()
{
    while (!FDone && !FBook.Stop) {
        const qint64 recordOffset = FStream.Position();
        if (!FStream.ReadHeader(FHeader)) break;
        try {
            HandleRecordAt(recordOffset);
        } catch (const TRecordPastEnd &damage) {
            FDamage = damage.Text;
            TLog::GetGlobalLogger()->Warn(FFileName + QStringLiteral(": ") + FDamage);
            break;
        } catch (const EXLSError &e) {
            throw EXLSError(e.Code(), RecordErrorText(recordOffset, e.Message()));
        } catch (const Exception &e) {
            throw Exception(RecordErrorText(recordOffset, e.Message()));
        } catch (const std::exception &e) {
            throw Exception(RecordErrorText(recordOffset, QString::fromLocal8Bit(e.what())));
        }
        ++FRecordCount;
    }
    FlushRowHeaders();  // a sheet whose EOF is missing
}

QString TXLSReadII::RecordErrorText(qint64 recordOffset, const QString &message) const
{
    return QString::asprintf("Error on reading record # %d, %.4X Offs: %.8X\r", FRecordCount, unsigned(FHeader.RecId),
                             unsigned(recordOffset)) +
           message;
}

void TXLSReadII::HandleRecordAt(qint64 recordOffset)
{
    const uint16_t id = FHeader.RecId;
    FLength = FHeader.Length;
    if (FLength <= FBook.RecordLimit() && (id & 0x8000)) throw Exception(QStringLiteral("Bad record in file"));

    const qint64 payloadOffset = FStream.Position();
    if (FInUserView) {
        // Custom views are not part of the data.
        FStream.Seek(payloadOffset + FLength);
        if (id == Rec::UsersViewEnd) FInUserView = false;
        return;
    }
    ReadPayload(FLength, !isBOF(id));

    if (isBOF(id)) return HandleBOF(recordOffset);
    if (id == Rec::Eof) return HandleEOF();
    if (FSkipping) return;

    switch (id) {
    case Rec::UsersViewBegin: FInUserView = true; return;
    case Rec::BoundSheet: return ReadBoundSheet(payloadOffset);
    case Rec::FilePass: return ReadFilePass();
    case Rec::Sst: return ReadSST();
    case Rec::Format:
    case Rec::Format2: return ReadFormat();
    case Rec::XF:
    case Rec::XF3:
    case Rec::XF4: return ReadXF();
    case Rec::Font:
    case Rec::Font3: return ReadFont();
    case Rec::CodePage: return ReadCodePage();
    case Rec::DateMode:
        if (FLength >= 2) FModel.Workbook().Date1904 = U16(0) == 1;
        return;
    default: break;
    }
    if (!FCurrentSheet) return;
    HandleCellRecord(id);
}

void TXLSReadII::HandleCellRecord(uint16_t id)
{
    const bool biff2 = FVersion == bfvBIFF2;
    switch (id) {
    case Rec::Blank:
        Need(6);
        Cells().AddBlank(U16(2), U16(0), CellXF(4));
        break;
    case Rec::MulBlank: {
        Need(6);
        const int row = U16(0), first = U16(2), n = (FLength - 6) / 2;
        for (int i = 0; i < n; ++i) Cells().AddBlank(first + i, row, CellXF(4 + 2 * i));
        break;
    }
    case Rec::Number:
        Need(14);
        AddCellNumber(U16(2), U16(0), CellXF(4), F64(6));
        break;
    case Rec::Rk:
    case Rec::Rk2:
        Need(10);
        AddCellNumber(U16(2), U16(0), CellXF(4), DecodeRK(U32(6)));
        break;
    case Rec::MulRk: {
        Need(6);
        const int row = U16(0), first = U16(2), n = (FLength - 6) / 6;
        for (int i = 0; i < n; ++i) AddCellNumber(first + i, row, CellXF(4 + 6 * i), DecodeRK(U32(6 + 6 * i)));
        break;
    }
    case Rec::BoolErr:
        Need(8);
        AddBoolErr(U16(2), U16(0), CellXF(4), U8(6), U8(7));
        break;
    case Rec::LabelSst:
        Need(10);
        Cells().AddStringIndex(U16(2), U16(0), CellXF(4), int(qMin<uint32_t>(U32(6), 0x7FFFFFFF)));
        break;
    case Rec::Label:
    case Rec::RString:
        ReadLabel();
        break;
    case Rec::Formula:
    case Rec::Formula3:
    case Rec::Formula4:
        ReadFormula();
        break;
    case Rec::Row:
        ReadRow();
        break;
    case Rec::Dimensions:
        ReadDimensions();
        break;
    case Rec::Dimensions2:
        if (FVersion != bfvBIFF5) ReadDimensions();
        break;
    case Rec::Blank2:
        if (biff2) { Need(7); Cells().AddBlank(U16(2), U16(0), 0); }
        break;
    case Rec::Integer2:
        if (biff2) { Need(9); AddCellNumber(U16(2), U16(0), 0, U16(7)); }
        break;
    case Rec::Number2:
        if (biff2) { Need(15); AddCellNumber(U16(2), U16(0), 0, F64(7)); }
        break;
    case Rec::Label2:
        if (biff2) { Need(8); Cells().AddString(U16(2), U16(0), 0, ByteString(7, 1)); }
        break;
    case Rec::BoolErr2:
        if (biff2) { Need(9); AddBoolErr(U16(2), U16(0), 0, U8(7), U8(8)); }
        break;
    default:
        // Shared-formula, array and data-table records and every record the import has no use
        // for: the cached results of the formula cells are the values.
        break;
    }
}

void TXLSReadII::AddCellNumber(int col, int row, int xf, double value)
{
    Cells().AddNumber(col, row, xf, value);
}

void TXLSReadII::AddBoolErr(int col, int row, int xf, uint8_t value, uint8_t isError)
{
    if (isError)
        Cells().AddError(col, row, xf, ErrorCodeToCellError(value));
    else
        Cells().AddBoolean(col, row, xf, value != 0);
}

// --- substreams ---------------------------------------------------------------------------------

void TXLSReadII::HandleBOF(qint64 recordOffset)
{
    if (FLength < 4) throw Exception(QStringLiteral("Invalid BOF size"));
    const uint16_t type = U16(2);
    if (FDepth > 0 && type != SheetType::Chart) {
        // Only charts are embedded in other substreams: any other BOF means that the substream
        // before it lacks its EOF, and a new top-level substream begins.
        FDepth = 1;
        FSkipping = false;
        HandleEOF();
    }
    if (FDepth > 0) {
        // A substream inside a substream (an embedded chart): skipped, it changes no sheet.
        ++FDepth;
        if (!FSkipping) {
            FSkipping = true;
            FSkipDepth = FDepth;
        }
        return;
    }
    FDepth = 1;
    switch (type) {
    case SheetType::Globals:
        if (FLength > MaxGlobalsBOFSize) throw Exception(QStringLiteral("Invalid BOF size"));
        FInGlobals = true;
        return;
    case SheetType::BIFF4Workbook:
        throw Exception(QStringLiteral("BIFF4 Workbook unhandled"));
    default:
        BeginSubstream(recordOffset, type);
        return;
    }
}

void TXLSReadII::BeginSubstream(qint64 recordOffset, uint16_t sheetType)
{
    // Each substream takes the BOUNDSHEET entry that names its offset; where a writer got the
    // offsets wrong, the next entry in file order.
    SheetEntry *entry = nullptr;
    for (SheetEntry &e : FSheets)
        if (!e.taken && e.streamOffset == uint64_t(recordOffset)) { entry = &e; break; }
    if (!entry) {
        while (FNextSheet < int(FSheets.size()) && FSheets[size_t(FNextSheet)].taken) ++FNextSheet;
        if (FNextSheet < int(FSheets.size())) entry = &FSheets[size_t(FNextSheet)];
    }
    if (entry) entry->taken = true;

    if (sheetType == SheetType::Worksheet) {
        if (entry && entry->modelIndex >= 0) {
            FCurrentSheet = &FModel.Worksheets().GetItems(entry->modelIndex);
            return;
        }
        if (!entry && FSheets.empty()) {
            // A workbook without a sheet list (raw BIFF2 to BIFF4, or a lone worksheet stream).
            TXmDataWorksheet &sheet = FModel.Worksheets().Add();
            sheet.SetName(FModel.Worksheets().Count() == 1 ? QStringLiteral("Sheet1")
                                                            : QStringLiteral("Sheet%1").arg(FModel.Worksheets().Count()));
            FCurrentSheet = &sheet;
            return;
        }
    }
    // Chart sheets (0x0020), macro sheets (0x0040), VB modules (0x0006) and substreams without a
    // worksheet entry put no cells anywhere. A macro sheet holds cells a user may have meant to
    // import, so leaving it out is said; charts and modules hold none.
    if (sheetType == SheetType::MacroSheet) WarnMacroSheetSkipped(entry, recordOffset);
    FSkipping = true;
    FSkipDepth = 1;
}

void TXLSReadII::WarnMacroSheetSkipped(const SheetEntry *entry, qint64 recordOffset) const
{
    const QString sheet = entry ? QStringLiteral("sheet \"%1\"").arg(entry->name)
                                : QStringLiteral("the sheet at offset %1")
                                      .arg(QString::number(recordOffset, 16).toUpper().rightJustified(8, QLatin1Char('0')));
    TLog::GetGlobalLogger()->Warn(QStringLiteral("%1: %2 is not a worksheet (an Excel 4 macro sheet); it is read without cells")
                                      .arg(FFileName, sheet));
}

void TXLSReadII::HandleEOF()
{
    if (FDepth == 0) return;  // a stray EOF between substreams
    if (FSkipping && FDepth == FSkipDepth) FSkipping = false;
    --FDepth;
    if (FDepth > 0) return;
    FlushRowHeaders();
    FInGlobals = false;
    FCurrentSheet = nullptr;
    if (AllSheetsRead()) FDone = true;
}

bool TXLSReadII::AllSheetsRead() const
{
    // Without a sheet list the first substream is the whole workbook.
    if (FSheets.empty()) return true;
    for (const SheetEntry &e : FSheets)
        if (!e.taken) return false;
    return true;
}

// --- workbook globals ---------------------------------------------------------------------------

void TXLSReadII::ReadBoundSheet(qint64 payloadOffset)
{
    Need(7);
    if (FStream.Encrypted()) {
        // The stream offset of a sheet is never encrypted.
        std::memcpy(FBuffer.data(), FStream.RawData() + payloadOffset, 4);  // the payload is in FBuffer
    }
    SheetEntry entry;
    entry.streamOffset = U32(0);
    entry.state = U8(4) & 3;
    entry.type = U8(5);
    entry.name = IsBIFF8() ? UnicodeString(6, 1) : ByteString(6, 1);
    if (entry.type == 0) {
        TXmDataWorksheet &sheet = FModel.Worksheets().Add();
        sheet.SetName(entry.name);
        sheet.State = entry.state;
        entry.modelIndex = FModel.Worksheets().Count() - 1;
    }
    FSheets.push_back(entry);
}

void TXLSReadII::RaiseError(int code)
{
    FModel.Errors().Error(QString(), code);
    // An error event may have taken the message; the read must stop all the same.
    throw EXLSError(code, TXLSErrorManager::MessageText('E', code, {}));
}

void TXLSReadII::ReadFilePass()
{
    // BIFF5 and older files know only XOR obfuscation, which this reader does not undo.
    if (!IsBIFF8()) RaiseError(XLSErrorCode::UnknownEncryption);
    TRC4EncryptionHeader header;
    if (!header.Parse(reinterpret_cast<const char *>(FPayload), FLength) || header.encryptionType != 1)
        RaiseError(XLSErrorCode::UnknownEncryption);
    // Version 1.1 is the plain RC4 form; 2.2, 3.2 and 4.2 are the CryptoAPI form, laid out otherwise.
    if (header.majorVersion != 1 || header.minorVersion != 1) RaiseError(XLSErrorCode::UnknownEncryption);
    if (!FStream.SetPassword(header, BIFFDefaultPassword)) RaiseError(XLSErrorCode::PasswordMissing);
    FBook.SetPassword(BIFFDefaultPassword);
}

void TXLSReadII::ReadCodePage()
{
    if (FLength >= 2) FCodePage.SetCodePage(U16(0));
}

void TXLSReadII::ReadSST()
{
    // Join the record with its CONTINUE records.
    QByteArray data(reinterpret_cast<const char *>(FPayload), FLength);
    std::vector<int> ends{FLength};
    TBIFFHeader next;
    while (FStream.PeekRecordId() == Rec::Continue) {
        FStream.ReadHeader(next);
        NeedWholeRecord(next.RecId, next.Length);
        const qsizetype at = data.size();
        data.resize(at + next.Length);
        const qint64 got = FStream.Read(data.data() + at, next.Length);
        data.resize(at + got);
        ends.push_back(int(data.size()));
    }

    TSSTCursor c(data, ends);
    c.U32();  // total count of string uses
    const uint32_t unique = c.U32();
    TXmDataSST &sst = FModel.SST();
    std::vector<uint8_t> bytes;
    std::vector<TXmFontRun> runs;
    const int fontCount = int(FModel.StyleSheet().Fonts().size());
    // The declared count is only an upper bound: the strings end where the data ends.
    for (uint32_t i = 0; i < unique && !c.AtEnd(); ++i) {
        const int cch = c.U16();
        uint8_t flags = c.U8();
        if (flags & ~0x0D) throw Exception(QString::asprintf("STT: Unhandled string type in Read (%.2X)", flags));
        const int runCount = (flags & 0x08) ? c.U16() : 0;
        const int64_t extension = (flags & 0x04) ? int64_t(c.U32()) : 0;

        bool wide = flags & 0x01;
        bool anyWide = false;
        FChars.clear();
        bytes.clear();
        int got = 0;
        while (got < cch) {
            int left = c.LeftInRecord();
            if (c.AtContinueStart()) {
                // The characters go on in the next record, behind a flags byte of their own.
                wide = c.U8() & 0x01;
                left = c.LeftInRecord();
            }
            const int take = qMin(cch - got, wide ? left / 2 : left);
            if (take <= 0) throw Exception(QStringLiteral("CONTINUE record is missing in SST"));
            const uint8_t *p = c.Here();
            c.Skip(int64_t(take) * (wide ? 2 : 1));
            if (wide && !anyWide) {
                // From the first UTF-16 piece on, the string is kept as UTF-16.
                anyWide = true;
                for (uint8_t b : bytes) FChars.push_back(char16_t(b));
            }
            if (wide) {
                for (int k = 0; k < take; ++k) FChars.push_back(char16_t(p[2 * k] | (p[2 * k + 1] << 8)));
            } else if (anyWide) {
                for (int k = 0; k < take; ++k) FChars.push_back(char16_t(p[k]));
            } else {
                bytes.insert(bytes.end(), p, p + take);
            }
            got += take;
        }
        runs.clear();
        for (int r = 0; r < runCount; ++r) {
            TXmFontRun run;
            run.FirstChar = c.U16();
            const int font = c.U16() + 1;
            run.FontIndex = font < fontCount ? font : 0;
            runs.push_back(run);
        }
        c.Skip(extension);  // phonetic data is not used

        if (runCount > 0) {
            const QString text = anyWide ? QString::fromUtf16(FChars.data(), qsizetype(FChars.size()))
                                         : QString::fromLatin1(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
            sst.AddRich(text, runs);
        } else if (anyWide) {
            sst.AddRaw16(FChars.data(), int(FChars.size()));
        } else {
            sst.AddRaw8(bytes.data(), int(bytes.size()));
        }
    }
}

void TXLSReadII::ReadFormat()
{
    TXmNumberFormats &formats = FModel.StyleSheet().NumberFormats();
    if (FVersion >= bfvBIFF5) {
        Need(3);
        const int id = U16(0);
        formats.SetFormat(IsBIFF8() ? UnicodeString(2, 2) : ByteString(2, 1), id);
        return;
    }
    // BIFF2 to BIFF4 number the formats by their position in the file.
    const QString text = FVersion == bfvBIFF4 ? ByteString(2, 1) : ByteString(0, 1);
    formats.SetFormat(text, OldFormatBase + FOldFormatCount++);
}

void TXLSReadII::ReadXF()
{
    TXmDataStyleSheet &styles = FModel.StyleSheet();
    const int fontCount = int(styles.Fonts().size());
    int font = 0, format = 0;
    uint8_t align = 0, rotation = 0, indent = 0, protection = 0;
    if (FVersion >= bfvBIFF5) {
        Need(8);
        font = U16(0) + 1;
        format = U16(2);
        protection = U8(4) & 3;
        align = U8(6);
        if (IsBIFF8()) {
            Need(10);
            rotation = U8(7);
            indent = U8(8);
        }
    } else {
        Need(2);
        font = U8(0) + 1;
        format = OldFormatBase + U8(1);
    }
    TXmXF &xf = styles.XFs().Add();
    // Ids the file does not define render as general numbers (the style sheet falls back).
    xf.Font = font < fontCount ? font : 0;
    xf.NumberFormat = format;
    xf.Protection = protection;
    xf.Alignment.Horizontal = align & 0x07;
    xf.Alignment.WrapText = align & 0x08;
    xf.Alignment.Vertical = (align >> 4) & 0x07;
    xf.Alignment.Rotation = rotation;
    xf.Alignment.Indent = indent & 0x0F;
    xf.Alignment.ShrinkToFit = indent & 0x10;
    xf.BuiltIn = styles.XFs().Count() <= BuiltInXFCount;
}

void TXLSReadII::ReadFont()
{
    TXmFont font;
    font.Name.clear();
    Need(4);
    font.Size = U16(0) / 20.0;
    const uint16_t options = U16(2);
    font.Italic = options & 0x02;
    font.StrikeOut = options & 0x08;
    if (FVersion >= bfvBIFF5) {
        Need(15);
        font.ColourIndex = U16(4);
        font.Bold = U16(6) >= 700;
        font.Escapement = uint8_t(U16(8));
        font.Underline = U8(10);
        font.Family = U8(11);
        font.Charset = U8(12);
        font.Name = IsBIFF8() ? UnicodeString(14, 1) : ByteString(14, 1);
    } else {
        font.Bold = options & 0x01;
        const int nameAt = FHeader.RecId == Rec::Font3 ? 6 : 4;
        if (nameAt == 6) { Need(6); font.ColourIndex = U16(4); }
        font.Name = ByteString(nameAt, 1);
    }
    std::vector<TXmFont> &fonts = FModel.StyleSheet().Fonts();
    fonts.push_back(font);
    if (++FFontCount == BIFFFontIndexGap) {
        // Font index 4 does not exist in the format: a placeholder keeps the later ones in step.
        TXmFont gap;
        gap.Name.clear();
        fonts.push_back(gap);
    }
}

// --- cells --------------------------------------------------------------------------------------

void TXLSReadII::ReadDimensions()
{
    // The sheet's size is worked out from its cells in the end, so a record too short for its
    // fields (some writers put an empty one) loses nothing and is passed over.
    const int layout = IsBIFF8() ? 12 : FVersion == bfvBIFF5 ? 8 : 0;
    if (FLength < layout) {
        TLog::GetGlobalLogger()->Warn(QStringLiteral("%1: sheet \"%2\": a DIMENSIONS record of %3 bytes, shorter than its %4, is skipped; "
                                                     "the sheet's size is taken from its cells")
                                          .arg(FFileName, FCurrentSheet->Name())
                                          .arg(FLength)
                                          .arg(layout));
        return;
    }
    TXLSDimension &dim = FCurrentSheet->Dimension();
    if (IsBIFF8()) {
        dim.FirstRow = int(qMin<uint32_t>(U32(0), XLSMaxRow));
        dim.LastRow = int(qMin<uint32_t>(U32(4), XLSMaxRow + 1)) - 1;
        dim.FirstCol = qMin<int>(U16(8), XLSMaxColumn);
        dim.LastCol = qMin<int>(U16(10), XLSMaxColumn + 1) - 1;
    } else if (FVersion == bfvBIFF5) {
        dim.FirstRow = U16(0);
        dim.LastRow = U16(2) - 1;
        dim.FirstCol = U16(4);
        dim.LastCol = U16(6) - 1;
    }
    // Older versions: the dimension is computed from the cells.
}

void TXLSReadII::ReadRow()
{
    Need(16);
    TXLSRowHeader header;
    const uint16_t height = U16(6);
    header.Height = height & 0x7FFF;
    const uint16_t options = U16(12);
    header.OutlineLevel = options & 0x07;
    if (options & 0x10) header.Flags |= TXLSRowHeader::Collapsed;
    if (options & 0x20) header.Flags |= TXLSRowHeader::Hidden;
    if (options & 0x40) header.Flags |= TXLSRowHeader::CustomHeight;
    if (options & 0x80) header.Style = uint16_t((U16(14) & 0x0FFF) + 1);
    // ROW records come in front of their cells; the cell store grows fastest when rows get their
    // cells first, so the attributes are put in when the sheet ends.
    FRowHeaders.push_back({U16(0), header});
}

void TXLSReadII::FlushRowHeaders()
{
    if (FCurrentSheet)
        for (const auto &[row, header] : FRowHeaders) Cells().WriteRowHeader(row, header);
    FRowHeaders.clear();
}

void TXLSReadII::ReadLabel()
{
    Need(8);
    const int row = U16(0), col = U16(2), xf = CellXF(4);
    if (IsBIFF8()) {
        Cells().AddString(col, row, xf, UnicodeString(6, 2));
        return;
    }
    // Some writers put a BIFF8 flags byte in front of the characters of a BIFF5 label.
    const int cch = U16(6);
    if (cch > 0 && FLength >= 9) {
        const uint8_t first = U8(8);
        if (first == 1 && FLength >= 9 + 2 * cch) {
            QString text(cch, Qt::Uninitialized);
            for (int i = 0; i < cch; ++i) text[i] = QChar(U16(9 + 2 * i));
            Cells().AddString(col, row, xf, text);
            return;
        }
        if (first == 0 && FLength >= 9 + cch) {
            Cells().AddString(col, row, xf, CodePageText(FPayload + 9, cch));
            return;
        }
    }
    Cells().AddString(col, row, xf, ByteString(6, 2));
}

void TXLSReadII::ReadFormula()
{
    const bool biff2 = FVersion == bfvBIFF2;
    // Where the cached value, the token length and the tokens lie differs by version.
    const int valueAt = biff2 ? 7 : 6;
    const int tokenLengthAt = biff2 ? 16 : (FVersion >= bfvBIFF5 ? 20 : 16);
    const int tokensAt = tokenLengthAt + (biff2 ? 1 : 2);
    Need(valueAt + 8);
    const int row = U16(0), col = U16(2);
    const int xf = biff2 ? 0 : CellXF(4);

    QByteArray tokens;
    if (FLength >= tokensAt) {
        const int cce = biff2 ? U8(tokenLengthAt) : U16(tokenLengthAt);
        tokens = QByteArray(reinterpret_cast<const char *>(FPayload + tokensAt), qMin(cce, FLength - tokensAt));
    }

    TXLSFormulaHelper &f = Cells().Formula();
    f.Clear();
    f.SetPosition(col, row);
    f.SetXF(xf);
    const bool special = U16(valueAt + 6) == 0xFFFF && U8(valueAt) < 4;
    if (!special) {
        f.SetNumber(F64(valueAt));
    } else {
        switch (U8(valueAt)) {
        case 0: {
            QString text;
            if (!ReadFormulaString(text)) return;  // no STRING record: no result to show
            f.SetString(text);
            break;
        }
        case 1: f.SetBoolean(U8(valueAt + 2) != 0); break;
        case 2: {
            const TXmCellError error = ErrorCodeToCellError(U8(valueAt + 2));
            f.SetError(error == errUnknown ? errNA : error);
            break;
        }
        default: f.SetString(QString()); break;
        }
    }
    if (!tokens.isEmpty()) f.SetTokens(tokens);
    Cells().StoreFormula();
}

bool TXLSReadII::ReadFormulaString(QString &text)
{
    // The STRING record follows the formula, possibly behind its shared-formula, array or
    // data-table record.
    const uint16_t stringId = FVersion == bfvBIFF2 ? Rec::String2 : Rec::String;
    for (;;) {
        const uint16_t next = FStream.PeekRecordId();
        if (next == Rec::ShrFmla || next == Rec::ShrFmla4 || next == Rec::Array || next == Rec::Table) {
            TBIFFHeader skipped;
            FStream.ReadHeader(skipped);
            FStream.Seek(FStream.Position() + skipped.Length);
            ++FRecordCount;
            continue;
        }
        if (next != stringId) return false;
        break;
    }
    FStream.ReadHeader(FHeader);
    ++FRecordCount;
    ReadPayload(FHeader.Length, true);
    if (!IsBIFF8()) {
        text = ByteString(0, FVersion == bfvBIFF2 ? 1 : 2);
        return true;
    }
    text = UnicodeString(0, 2);
    ReadStringContinuation(U16(0), text);
    return true;
}

void TXLSReadII::ReadStringContinuation(int count, QString &text)
{
    // A text longer than one record goes on in the CONTINUE records that follow, each piece
    // behind a flags byte of its own (bit 0: UTF-16), until the character count is reached.
    while (text.size() < count && FStream.PeekRecordId() == Rec::Continue) {
        FStream.ReadHeader(FHeader);
        ++FRecordCount;
        ReadPayload(FHeader.Length, true);
        if (FLength < 1) continue;
        const bool wide = U8(0) & 0x01;
        const int n = qMin<int>(int(count - text.size()), (FLength - 1) / (wide ? 2 : 1));
        const qsizetype at = text.size();
        text.resize(at + n);
        QChar *out = text.data() + at;
        for (int i = 0; i < n; ++i) out[i] = QChar(wide ? U16(1 + 2 * i) : U8(1 + i));
    }
}
