#pragma once
// The binary-workbook reader as the workbook component sees it: takes the file's bytes and lets a
// TXLSReadII fill the model with the sheets, shared strings, number formats and cells.
#include "spreadsheet/cells/XLSBook.h"

#include <QString>
#include <atomic>

class TBIFFBook : public TXLSWorkbookReader {
public:
    // Record limits of the versions (a longer record is still read whole).
    static constexpr int RecordLimitBIFF8 = 8224;
    static constexpr int RecordLimitBIFF5 = 2080;

    void ReadWorkbook(TXmManager &model, QIODevice &stream, const QString &fileName) override;
    // The record the last read stopped at because the workbook stream ends inside it.
    QString Damage() const override { return FDamage; }
    // The only damage read past is a cut record: the values after it are lost.
    bool ValuesDamaged() const override { return !FDamage.isEmpty(); }
    // Reads a workbook file by name into the model (the model must be cleared and reading).
    void Read(TXmManager &model, const QString &fileName);

    // The version the last read found (2 to 6, as TXLSStream reports it).
    int Version() const { return FVersion; }
    void SetVersion(int version) { FVersion = version; }
    int RecordLimit() const { return FVersion >= 6 ? RecordLimitBIFF8 : RecordLimitBIFF5; }
    // The password the workbook was decrypted with (empty for a plain one).
    const QString &Password() const { return FPassword; }
    void SetPassword(const QString &password) { FPassword = password; }

    // Set from another thread to end a read early; the cells read so far stay in the model.
    std::atomic<bool> Stop{false};

private:
    static void LeaveOneSheet(TXmManager &model);

    int FVersion = 6;
    QString FPassword;
    QString FDamage;
};
