#include "spreadsheet/xls/BIFFBook.h"

#include "spreadsheet/xls/BIFF_ReadII.h"
#include "spreadsheet/xls/UCompoundFile.h"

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

}  // namespace

void TBIFFBook::ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName)
{
    const QByteArray content = readContent(stream);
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
