/*
 * Each call loads the whole file into a TIniDocument, does one operation on it and drops it, so
 * nothing but the file name is kept between calls. Typed reads go through ReadString and typed
 * writes through WriteString, which leaves one place that decides how a value is looked up and one
 * that decides how it is stored. Changes load with LoadForChange and end in Save. A read followed
 * by a write is two separate passes over the file, not one atomic step.
 */
#include "frame/base/UMyIniFile.h"

#include "frame/base/UIniDocument.h"

#include <QRegularExpression>
#include <limits>

// Strips the sign, then the base prefix, then checks each remaining character before converting.
// The result is assigned only on success, so a caller's variable keeps its value after false.
// Blanks are not trimmed: " 5" is refused, while "-$10" gives -16.
bool TryTextToInt(const QString &text, int &value)
{
    QString digits = text;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-')) || digits.startsWith(QLatin1Char('+'))) {
        negative = digits.front() == QLatin1Char('-');
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    if (digits.isEmpty()) return false;
    // The conversion below is more lenient than the accepted syntax, so second signs, inner blanks
    // and a repeated prefix ("--5", "$0x10") are refused here. The bound of 128 keeps out digits
    // of other scripts.
    for (QChar c : digits)
        if (!(c.isDigit() && c.unicode() < 128) && !(base == 16 && QStringLiteral("abcdefABCDEF").contains(c)))
            return false;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    if (!ok) return false;
    // The magnitude carries no sign of its own, so negating it cannot overflow 64 bits.
    const qint64 signedValue = negative ? -magnitude : magnitude;
    // Hexadecimal texts name the 32 bits ("$FFFFFFFF" is -1), decimal ones the value.
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFLL) {
        value = static_cast<int>(static_cast<quint32>(magnitude));
        return true;
    }
    // Also reached by signed or longer hexadecimal texts: "-$80000000" just fits as the lowest
    // int, "$100000000" does not.
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(signedValue);
    return true;
}

TMyIniFile::TMyIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TMyIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    return TIniDocument::Load(FFileName).Read(section, key).value_or(defaultValue);
}

int TMyIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    int value = 0;
    // The empty default is no number, so a missing key, an empty value and a malformed one all end
    // in defaultValue.
    return TryTextToInt(ReadString(section, key, QString()), value) ? value : defaultValue;
}

bool TMyIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TMyIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // The pair stands first in the pattern so that CR LF becomes one blank, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString oneLine = value;
    oneLine.replace(lineBreak, QStringLiteral(" "));
    TIniDocument doc = TIniDocument::LoadForChange(FFileName);
    doc.Write(section, key, oneLine);
    doc.Save(FFileName);
}

void TMyIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TMyIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TMyIniFile::ReadSection(const QString &section) const
{
    return TIniDocument::Load(FFileName).KeyNames(section);
}

QStringList TMyIniFile::ReadSections() const { return TIniDocument::Load(FFileName).SectionNames(); }

QStringList TMyIniFile::ReadSectionValues(const QString &section) const
{
    // Names and values come from the same loaded document, so a change on disk in between cannot
    // mix two states.
    const TIniDocument doc = TIniDocument::Load(FFileName);
    QStringList values;
    for (const QString &key : doc.KeyNames(section))
        values.append(key + QLatin1Char('=') + doc.Read(section, key).value_or(QString()));
    return values;
}

// A section header with no keys under it counts as absent.
bool TMyIniFile::SectionExists(const QString &section) const { return !ReadSection(section).isEmpty(); }

bool TMyIniFile::ValueExists(const QString &section, const QString &key) const
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

void TMyIniFile::DeleteKey(const QString &section, const QString &key)
{
    TIniDocument doc = TIniDocument::LoadForChange(FFileName);
    // The file is left untouched when there was no such key.
    if (doc.DeleteKey(section, key)) doc.Save(FFileName);
}

void TMyIniFile::EraseSection(const QString &section)
{
    TIniDocument doc = TIniDocument::LoadForChange(FFileName);
    if (doc.EraseSection(section)) doc.Save(FFileName);
}
