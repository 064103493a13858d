#pragma once
// The session-file reader and writer. Every call reads the file as it is on disk now, and every
// write changes the file at once, in place: other sections and keys, comments and blank lines are
// kept. Names are compared without regard to letter case and the first match wins; values are
// trimmed and lose one enclosing pair of matching double or single quotes; booleans are written
// "1" and "0". Values of any length come back whole.
#include <QString>
#include <QStringList>

class TMyIniFile {
public:
    explicit TMyIniFile(QString fileName);

    const QString &FileName() const { return FFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // Decimal, or hexadecimal after "$" or "0x"; the default when missing or not a number.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // ReadInteger with 1/0 for the default; any non-zero number is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    // Writes raise EInOutError "Unable to write to <file>" when the file cannot be written. A value
    // cannot hold a line break (it would end the key's line): each CR, LF or CR LF becomes a blank.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Key names of the section in file order.
    QStringList ReadSection(const QString &section) const;
    QStringList ReadSections() const;
    // "key=value" for each key of the section, values read as ReadString reads them.
    QStringList ReadSectionValues(const QString &section) const;
    // True when the section holds at least one key.
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);
    // Writes are never held back, so there is nothing left to write.
    void UpdateFile() {}

private:
    QString FFileName;
};

// Text to integer as the session readers expect it: optional sign, decimal digits, or hexadecimal
// digits after "$" or "0x"; false when the text is anything else or out of range.
bool TryTextToInt(const QString &text, int &value);
