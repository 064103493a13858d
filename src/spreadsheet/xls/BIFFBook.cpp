#include "spreadsheet/xls/BIFFBook.h"

#include "spreadsheet/xls/BIFF_ReadII.h"
#include "spreadsheet/xls/UCompoundFile.h"

#include <QFileDevice>
#include <QIODevice>

namespace {

// The rest of the stream in one piece: a device of known size is read into a buffer of that
// size at once, which spares the growing and copying of a read in chunks.
QByteArray readContent(QIODevice &stream)
{
    const qint64 left = stream.isSequential() ? -1 : stream.size() - stream.pos();
    if (left > TCompoundFile::MaxFileSize) throw Exception(QStringLiteral("The file is too large to be read"));
    if (left <= 0) return stream.readAll();
    QByteArray content(qsizetype(left), Qt::Uninitialized);
    qint64 got = 0;
    while (got < left) {
        const qint64 n = stream.read(content.data() + got, left - got);
        if (n <= 0) break;
        got += n;
    }
    content.truncate(qsizetype(got));
    return content;
}

// The rest of an open file, mapped into memory instead of copied: the file's pages come from the
// system's cache as they are read, where a copy costs a fresh page of memory for every 4 KB.
// The mapping ends with the object, so nothing may keep a copy of Bytes() beyond it.
class TMappedContent {
public:
    explicit TMappedContent(QIODevice &stream)
    {
        auto *file = qobject_cast<QFileDevice *>(&stream);
        if (!file || file->isSequential()) return;
        const qint64 at = file->pos(), left = file->size() - at;
        if (left <= 0 || left > TCompoundFile::MaxFileSize) return;
        uchar *mapped = file->map(at, left);
        if (!mapped) return;
        FFile = file;
        FMapped = mapped;
        FBytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(left));
    }
    ~TMappedContent()
    {
        FBytes.clear();
        if (FMapped) FFile->unmap(FMapped);
    }
    TMappedContent(const TMappedContent &) = delete;
    TMappedContent &operator=(const TMappedContent &) = delete;

    bool IsMapped() const { return FMapped != nullptr; }
    const QByteArray &Bytes() const { return FBytes; }

private:
    QFileDevice *FFile = nullptr;
    uchar *FMapped = nullptr;
    QByteArray FBytes;
};

}  // namespace

void TBIFFBook::ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName)
{
    // The reader copies every value it keeps into the model, so the mapping may end with the read.
    const TMappedContent mapped(stream);
    const QByteArray content = mapped.IsMapped() ? mapped.Bytes() : readContent(stream);
    FPassword.clear();
    TXLSReadII reader(*this, model);
    reader.ReadWorkbook(fileName, &content);
    LeaveOneSheet(model);
}

void TBIFFBook::Read(TXmManager &model, const QString &fileName)
{
    FPassword.clear();
    TXLSReadII reader(*this, model);
    reader.ReadWorkbook(fileName);
    LeaveOneSheet(model);
}

void TBIFFBook::LeaveOneSheet(TXmManager &model)
{
    // A workbook that lists no worksheet still shows one, empty.
    if (model.Worksheets().Count() == 0) model.Worksheets().Add().SetName(QStringLiteral("Sheet1"));
}
