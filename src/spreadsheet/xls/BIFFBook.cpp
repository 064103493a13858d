#include "spreadsheet/xls/BIFFBook.h"

#include "spreadsheet/xls/BIFF_ReadII.h"
#include "spreadsheet/xls/UCompoundFile.h"

#include <QIODevice>

void TBIFFBook::ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName)
{
    if (stream.size() > TCompoundFile::MaxFileSize)
        throw Exception(QStringLiteral("The file is too large to be read"));
    const QByteArray content = stream.readAll();
    FPassword.clear();
    TXLSReadII reader(*this, model);
    reader.ReadWorkbook(fileName, &content);
}

void TBIFFBook::Read(TXmManager &model, const QString &fileName)
{
    FPassword.clear();
    TXLSReadII reader(*this, model);
    reader.ReadWorkbook(fileName);
}
