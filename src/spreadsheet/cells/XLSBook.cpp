/*
 * Holds a workbook as a model plus one wrapper per sheet, and fills it through the reader that the
 * first bytes of the stream select. A reader may return while a sheet is still unfinished; it then
 * stays in FPending, and ReadOn carries the read forward until it ends, fails or is abandoned. The
 * model's EndRead waits for that moment. While a read is pending, the reader, its stream and the
 * model's sheets must all stay alive, which sets the order of the clean-up steps.
 */
#include "spreadsheet/cells/XLSBook.h"

#include "frame/base/UException.h"
#include "spreadsheet/cells/XLSUtils.h"

#include <QBuffer>
#include <QFile>
#include <cstring>

TXLSFileKind SniffWorkbookKind(const char *head, int size)
{
    // The signature that opens a compound file. Each test checks the size first, so a short or
    // empty head falls through to Unknown.
    static const unsigned char compound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (size >= 8 && std::memcmp(head, compound, 8) == 0) return TXLSFileKind::CompoundFile;
    if (size >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4) return TXLSFileKind::Zip;
    // A raw BIFF2 to BIFF4 file starts with a BOF record (id 0x0009, 0x0209, 0x0409 or 0x0809).
    if (size >= 4 && head[0] == 0x09 && (head[1] == 0 || head[1] == 2 || head[1] == 4 || head[1] == 8))
        return TXLSFileKind::RawBiff;
    return TXLSFileKind::Unknown;
}

TXLSBook::TXLSBook() : FModel(&FErrors), FFormatSettings(DefaultFormatSettings())
{
    ClearWorkbook(1);
}

TXLSBook::~TXLSBook()
{
    // The worker of a read still going on writes into this book's sheets: it stops first.
    AbandonPendingRead();
}

void TXLSBook::SetFormatSettings(const TFormatSettings &settings)
{
    FFormatSettings = settings;
}

void TXLSBook::ClearWorkbook(int count)
{
    // The pending reader has to stop before the sheets it fills are destroyed; the wrappers then
    // go before the model they were built over.
    AbandonPendingRead();
    FSheets.clear();
    FModel.Clear();
    count = Clamp(count, 0, 255);
    for (int i = 0; i < count; ++i) Add();
}

QString TXLSBook::GetUniqueSheetName() const
{
    // The model's count already includes the sheet being named, but FSheets does not. With Sheet1
    // and Sheet3 present, a third sheet starts at base 3, finds Sheet3 taken and becomes Sheet4.
    const int base = FModel.Worksheets().Count();
    for (int i = 0; i <= 1000; ++i) {
        const QString name = QStringLiteral("Sheet") + QString::number(base + i);
        bool taken = false;
        for (const auto &sheet : FSheets) taken = taken || sheet->GetName().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken) return name;
    }
    throw Exception(QStringLiteral("Can not create unique worksheet name"));
}

TXLSWorksheet &TXLSBook::Add()
{
    // The new sheet counts already when its name is chosen, so the first sheet is "Sheet1".
    TXmDataWorksheet &sheet = FModel.Worksheets().Add();
    sheet.SetName(GetUniqueSheetName());
    FSheets.push_back(std::make_unique<TXLSWorksheet>(FModel, sheet, FFormatSettings));
    return *FSheets.back();
}

TXLSWorksheet *TXLSBook::FindSheet(const QString &name)
{
    for (const auto &sheet : FSheets)
        if (sheet->GetName().compare(name, Qt::CaseInsensitive) == 0) return sheet.get();
    return nullptr;
}

void TXLSBook::LoadFromFile(const QString &fileName)
{
    SetFilename(fileName);
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file->errorString()));
    LoadFromStream(*file);
    // A sheet still being read reads on from the file.
    if (FPending) FPendingFile = std::move(file);
}

void TXLSBook::LoadFromStream(QIODevice &stream)
{
    const QString fileName = Filename();
    char head[8] = {};
    const qint64 start = stream.pos();
    const int got = int(stream.read(head, sizeof head));
    // The reader must see the stream from where it started, so the sniffed bytes are given back;
    // the stream has to be seekable. A failed read gives -1 and ends as Unknown.
    stream.seek(start);
    switch (SniffWorkbookKind(head, got)) {
    case TXLSFileKind::Zip:
        ReadWith(FXlsxReader.get(), xvExcel2007, stream, fileName);
        return;
    case TXLSFileKind::CompoundFile:
    case TXLSFileKind::RawBiff:
        ReadWith(FBiffReader.get(), xvExcel97, stream, fileName);
        return;
    case TXLSFileKind::Unknown:
        ClearWorkbook(0);
        throw Exception(QStringLiteral("The file is not an Excel workbook"));
    }
}

void TXLSBook::ReadWith(TXLSWorkbookReader *reader, TExcelVersion version, QIODevice &stream, const QString &fileName)
{
    // The old content goes before the reader is even checked, so a missing reader also leaves an
    // empty workbook. The results of the previous read are reset with it, including a stored
    // failure that ReadOn would otherwise raise again.
    ClearWorkbook(0);
    FDamage.clear();
    FValuesDamaged = false;
    FPendingError = nullptr;
    FEndProgress = TXLSReadProgress();
    if (!reader)
        throw Exception(version == xvExcel2007 ? QStringLiteral("No reader for Open XML workbooks is available")
                                               : QStringLiteral("No reader for binary workbooks is available"));
    FModel.SetFileName(fileName);
    FModel.SetVersion(version);
    FModel.BeginRead();
    try {
        reader->ReadWorkbook(FModel, stream, fileName);
    } catch (...) {
        // A failed read leaves no half-filled sheets behind.
        ClearWorkbook(0);
        FModel.SetFileName(fileName);
        throw;
    }
    FDamage = reader->Damage();
    FValuesDamaged = reader->ValuesDamaged();
    WrapSheets();
    // A sheet number of 0 or more means that sheet is still being read. EndRead is then left to
    // EndPendingRead or AbandonPendingRead.
    if (reader->Progress().Sheet >= 0) FPending = reader;
    else FModel.EndRead();
}

void TXLSBook::AfterRead()
{
    WrapSheets();
    FModel.EndRead();
}

TXLSReadProgress TXLSBook::ReadProgress() const
{
    return FPending ? FPending->Progress() : TXLSReadProgress();
}

// Returns true while more remains to be read, and false once the read has ended or when none is
// pending. After a failure, each further call raises the same error until a new read begins.
bool TXLSBook::ReadOn()
{
    if (FPendingError) std::rethrow_exception(FPendingError);
    if (!FPending) return false;
    try {
        if (FPending->ReadOn()) return true;
    } catch (...) {
        // The rows already handed on stay as they were stored; the read is over.
        FPendingError = std::current_exception();
        // Taken before the read is abandoned, because that clears FPending and with it the way to
        // the reader's progress.
        FBeforeFailure = FPending->Progress();
        AbandonPendingRead();
        throw;
    }
    EndPendingRead();
    return false;
}

void TXLSBook::RelyOn(int rowsHandedOn, bool onDeclaredArea)
{
    if (FPending) FPending->RelyOn(rowsHandedOn, onDeclaredArea);
}

TXLSMeasuredExtent TXLSBook::MeasureExtent() { return FPending ? FPending->MeasureExtent() : TXLSMeasuredExtent(); }

void TXLSBook::TakeArea(int lastCol, int lastRow)
{
    if (FPending) FPending->TakeArea(lastCol, lastRow);
}

// A failure while reading on leaves this loop as an exception.
void TXLSBook::ReadToEnd()
{
    while (ReadOn()) {
    }
}

void TXLSBook::EndPendingRead()
{
    // The damage report is fetched again, since the rows read after ReadWith returned may have
    // added to it. All three results must be copied before FPending is cleared.
    FDamage = FPending->Damage();
    FValuesDamaged = FPending->ValuesDamaged();
    FEndProgress = FPending->Progress();
    FPending = nullptr;
    FPendingFile.reset();
    FModel.EndRead();
}

void TXLSBook::AbandonPendingRead()
{
    if (FPending) {
        // The reader is stopped before EndRead and before its file is closed. With nothing
        // pending, only the file is released.
        FPending->AbandonRead();
        FPending = nullptr;
        FModel.EndRead();
    }
    FPendingFile.reset();
}

void TXLSBook::WrapSheets()
{
    // Destroys the existing wrappers, so worksheet pointers obtained earlier become invalid.
    // ReadOn does not come through here, which keeps such pointers usable while a sheet is read
    // on.
    FSheets.clear();
    TXmDataWorksheets &sheets = FModel.Worksheets();
    for (int i = 0; i < sheets.Count(); ++i)
        FSheets.push_back(std::make_unique<TXLSWorksheet>(FModel, sheets.GetItems(i), FFormatSettings));
}
