#pragma once
// Counts the lines of a text file by scanning its bytes in 64 MiB chunks, never decoding text:
// LF bytes, or for UTF-16 files the LF code units at even positions. A last line without a line
// end counts too. A file that cannot be opened counts 0.
#include <QString>

class TTxtFileLineCounter {
public:
    static constexpr qint64 ChunkSize = 64 * 1024 * 1024;

    explicit TTxtFileLineCounter(QString fileName) : FileName(std::move(fileName)) {}
    qint64 Count() const;

    QString FileName;
};
