#pragma once
// Reads a text file line by line in blocks of 4 MiB, in a given or detected encoding. Files below
// 100 MiB are read into memory once; larger ones block by block. Lines end at CR LF, LF or CR.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <memory>

class TBlockTextReader {
public:
    static constexpr qint64 BlockSize = 4 * 1024 * 1024;
    static constexpr qint64 MaxInMemorySize = 104857599;

    // Raises EInOutError when the file cannot be opened. The encoding starts as "Auto Detect".
    void Open(const QString &fileName);
    // "UTF-8", "Unicode", "Unicode Big Endian" or anything else for the ANSI code page; empty or
    // "Auto Detect" takes the name from the byte-order mark ("Ansi" without one).
    void SetEncoding(const QString &name);
    void SetPosition(qint64 bytePosition);
    bool HasMore() const;
    // The next line into CurrentLine (empty when none is left); false when none was left.
    bool ReadLine();

    QString FileName;
    QString CurrentLine;
    qint64 LineNumber = 0;
    qint64 Size = 0;
    qint64 StartPosition = 0;
    QString EncodingName;
    QByteArray BOM;

    // The block size, smaller only in tests that need lines to cross block ends.
    qint64 ReadBlockSize = BlockSize;

private:
    bool LoadBlock();
    void ResetDecoder();

    QFile FFile;
    QBuffer FMemory;
    QIODevice *FSource = nullptr;
    std::unique_ptr<QStringDecoder> FDecoder;
    bool FAnsiFallback = false;
    QStringList FLines;
    qsizetype FLinesTaken = 0;
    QString FPending;  // the start of a line the last block ended inside
    bool FFirstBlock = true;
};
