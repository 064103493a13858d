#include "spreadsheet/xls/BIFFBook.h"

#include "spreadsheet/xls/BIFF_ReadII.h"
#include "spreadsheet/xls/UCompoundFile.h"

#include <QIODevice>

#include <sys/mman.h>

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

// The rest of a seekable stream, read into memory that the system may back with huge pages: a
// fresh buffer otherwise costs a page fault for every 4 KB, which on a big workbook outweighs the
// reading itself. The file is copied, not mapped, so another program truncating it while it is read
// cannot bring the process down. Nothing may keep a pointer into Bytes() beyond the object.
class TBufferedContent {
public:
    explicit TBufferedContent(QIODevice &stream)
    {
        if (stream.isSequential()) return;
        const qint64 left = stream.size() - stream.pos();
        if (left <= 0 || left > TCompoundFile::MaxFileSize) return;
        const size_t capacity = RoundUp(size_t(left));
        void *memory = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        madvise(memory, capacity, MADV_HUGEPAGE);  // a hint: without huge pages the buffer still works
        FMemory = static_cast<char *>(memory);
        FCapacity = capacity;
        qint64 got = 0;
        while (got < left) {
            const qint64 n = stream.read(FMemory + got, left - got);
            if (n <= 0) break;
            got += n;
        }
        FBytes = QByteArray::fromRawData(FMemory, qsizetype(got));
    }
    ~TBufferedContent()
    {
        FBytes.clear();
        if (FMemory) munmap(FMemory, FCapacity);
    }
    TBufferedContent(const TBufferedContent &) = delete;
    TBufferedContent &operator=(const TBufferedContent &) = delete;

    bool IsRead() const { return FMemory != nullptr; }
    const QByteArray &Bytes() const { return FBytes; }

private:
    static constexpr size_t HugePage = size_t(2) << 20;
    static size_t RoundUp(size_t size) { return (size + HugePage - 1) / HugePage * HugePage; }

    char *FMemory = nullptr;
    size_t FCapacity = 0;
    QByteArray FBytes;
};

}  // namespace

void TBIFFBook::ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName)
{
    // The reader copies every value it keeps into the model, so the buffer may end with the read.
    const TBufferedContent buffered(stream);
    const QByteArray content = buffered.IsRead() ? buffered.Bytes() : readContent(stream);
    FPassword.clear();
    FDamage.clear();
    TXLSReadII reader(*this, model);
    reader.ReadWorkbook(fileName, &content);
    FDamage = reader.Damage();
    LeaveOneSheet(model);
}

void TBIFFBook::Read(TXmManager &model, const QString &fileName)
{
    FPassword.clear();
    FDamage.clear();
    TXLSReadII reader(*this, model);
    reader.ReadWorkbook(fileName);
    FDamage = reader.Damage();
    LeaveOneSheet(model);
}

void TBIFFBook::LeaveOneSheet(TXmManager &model)
{
    // A workbook that lists no worksheet still shows one, empty.
    if (model.Worksheets().Count() == 0) model.Worksheets().Add().SetName(QStringLiteral("Sheet1"));
}
