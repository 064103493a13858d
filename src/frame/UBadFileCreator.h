#pragma once
// The bad-rows file of one convert item: a comma-separated UTF-8 file (with byte-order mark) of
// every row that failed to be set or written, beside the source when that folder can be written,
// else in the documents folder "Rondelo". Created at the first such row; deleted at the end when
// no row reached it. Its failures are logged and swallowed: the run never fails because of it.
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDataReader;
class TTxtWriter;

class TBadFileCreator : public TObject {
public:
    TBadFileCreator();
    ~TBadFileCreator() override;

    // Binds the file to the run's reader: file name, header line, column names.
    void Init(TDataReader *reader);
    void StartCreate();
    // The reader's current row.
    void WriteRow();
    // A row given by its values (a row the writer refused after the reader had moved on).
    void WriteValues(const QStringList &values);
    // Closes the file; deletes it when no row was written.
    void EndCreate();

    const QString &GetFileName() const { return FFileName; }
    bool HasRows() const { return FHasRows; }
    bool IsOpen() const { return FIsOpen; }

private:
    void OpenFile();
    void ResolvePath();
    void Close();

    QString FFileName;
    bool FHasRows = false;
    TDataReader *FReader = nullptr;
    std::unique_ptr<TTxtWriter> FWriter;
    int FColumnCount = 0;
    bool FIsOpen = false;
};
