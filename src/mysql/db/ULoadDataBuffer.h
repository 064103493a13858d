#pragma once
// Rows in the text layout a LOAD DATA statement reads with LoadDataFormatClause(): fields
// separated by a tab, rows ended by a line feed, NULL written as \N, and a backslash, tab, line
// feed, carriage return and NUL inside a value escaped with a backslash, so any value - text or
// bytes - arrives exactly. The buffer keeps its capacity from batch to batch.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TLoadDataBuffer {
public:
    void Clear() { FData.resize(0); }
    void AppendNull();
    void AppendInteger(qint64 value);
    void AppendUnsigned(quint64 value);
    // The bytes of a value as they are (UTF-8 text, or raw bytes for binary columns), escaped.
    void AppendBytes(QByteArrayView bytes);
    // Ends the row; the next value starts a new one.
    void EndRow();

    QByteArrayView Data() const { return FData; }
    qsizetype Size() const { return FData.size(); }

    // "fields terminated by ... escaped by ... lines terminated by ...", written with hexadecimal
    // literals so that it reads the same under NO_BACKSLASH_ESCAPES.
    static QString FormatClause();

private:
    void Separate();

    QByteArray FData;
    bool FRowStarted = false;
};
