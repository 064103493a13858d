#pragma once
// A file destination written as text in one of the flat-file encodings, with its byte-order mark.
// Opening renames an earlier file of the same name to name + ".bak" (one generation).
#include "frame/UFileWriter.h"

#include <QByteArray>
#include <QFile>
#include <memory>

enum class TTextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// The encoding a name stands for: "ANSI" is Windows-1252, names containing "UTF-8" (and the
// empty name) UTF-8, "Unicode Big Endian" UTF-16 big-endian, anything else UTF-16 little-endian.
// Letter case does not matter.
TTextEncoding TextEncodingOfName(const QString &encodingName);
// EF BB BF for "UTF-8 + BOM", FF FE for "Unicode", FE FF for "Unicode Big Endian", else nothing.
QByteArray ByteOrderMarkOfName(const QString &encodingName);
// Appends text to out in the encoding; Windows-1252 writes "?" for characters it lacks.
void EncodeText(const QString &text, TTextEncoding encoding, QByteArray &out);
// The first character of text that the encoding cannot hold (only Windows-1252 lacks characters),
// or a null QChar when it holds them all.
QChar FirstUnencodableChar(const QString &text, TTextEncoding encoding);

class TFlatFileWriter : public TFileWriter {
public:
    ~TFlatFileWriter() override;

    void AfterWork() override;
    // Creates the folder, keeps an earlier file as ".bak", creates the file and writes the mark.
    virtual void OpenFile();
    void WriteText(const QString &text);
    bool IsFileOpen() const { return FStream != nullptr; }

protected:
    QString LineBuffer;

private:
    std::unique_ptr<QFile> FStream;
    TTextEncoding FEncoding = TTextEncoding::Utf8;
    QByteArray FEncoded;
};
