/*
 * Stores the registry as INI text and holds no copy between calls: each read takes the process
 * mutex, loads the file and decodes what it needs. Changes that reach the file go through
 * ChangeRegistry, which adds a lock file against other processes, reloads, applies the change and
 * saves. Key paths become section names through SectionOf and value names become keys through
 * EncodeName; values pass through EncodeString or EncodeBytes on the way in and DecodeValue on the
 * way out. EInOutError from loading or saving is turned into ERegistryException, so callers handle
 * one type.
 */
#include "frame/base/URegUtil.h"

#include "frame/base/UFileLock.h"
#include "frame/base/UIniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

// File layout: one INI section per key, named by the key path; one line per value.
//   [Software\Korvanta\Rondelo]
//   NotShowLaunch="0"        a text, always quoted so blanks at its ends survive
//   Note=sz:two%0D%0Alines   a text holding control characters, percent-encoded UTF-8
//   Port=dword:00000cea      an integer, 32 bits in hexadecimal
//   Key=hex:01,ab,ff         bytes
// Names are percent-encoded where a character would break the INI syntax ("=", "[", "]", ";", "%",
// quotes, control characters, blanks at the ends); an empty value name is written "@".

namespace {

const QString StringPrefix = QStringLiteral("sz:");
const QString IntegerPrefix = QStringLiteral("dword:");
const QString BinaryPrefix = QStringLiteral("hex:");

// Allocated once and never freed, so it still works for calls made while static objects are being
// destroyed. It is not recursive: code that holds it must not call ReadValue, ChangeRegistry or
// another function that locks it.
std::mutex &RegistryLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}

bool NeedsEscape(QChar c, qsizetype at, qsizetype length)
{
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    // The backslash is escaped because it separates the parts of a key path in a section name.
    if (QStringLiteral("%=[];\"'\\").contains(c)) return true;
    // A leading "@" is escaped so that a value really named "@" is stored as "%40" and not taken
    // for the empty name.
    if (at == 0 && (c == QLatin1Char('@') || c == QLatin1Char('#'))) return true;
    return c.isSpace() && (at == 0 || at == length - 1);
}

// Escapes only the characters that need it, one UTF-8 byte at a time: "a=b" becomes "a%3Db", and a
// no-break space at an end becomes "%C2%A0". Lookups must encode the name the same way, or they
// miss the stored key.
QString EncodeName(const QString &name)
{
    if (name.isEmpty()) return QStringLiteral("@");
    QString encoded;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!NeedsEscape(c, i, name.size())) {
            encoded += c;
            continue;
        }
        for (char byte : QString(c).toUtf8())
            encoded += QStringLiteral("%%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

// Reverses EncodeName. The "@" test comes before the percent decoding, so "%40" gives the name "@"
// and a bare "@" the empty name.
QString DecodeName(const QString &encoded)
{
    if (encoded == QLatin1String("@")) return QString();
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
}

QStringList KeyParts(const QString &key)
{
    // Empty parts are dropped, so "\A\\B\" names the same key as "A\B", and an empty path or a
    // lone backslash names the root.
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Encodes each part by itself and then joins them; encoding the whole path would escape the
// separators too. The root gives an empty section name, which callers test for.
QString SectionOf(const QString &key)
{
    QStringList parts = KeyParts(key);
    for (QString &part : parts) part = EncodeName(part);
    return parts.join(QLatin1Char('\\'));
}

// True for subkeys at any depth but not for the key itself. The separator is part of the
// comparison, so "A\B" is below "A" while "AB" is not. Both arguments are encoded section names.
bool IsBelow(const QString &section, const QString &keySection)
{
    if (keySection.isEmpty()) return !section.isEmpty();
    return section.size() > keySection.size() + 1
        && section.startsWith(keySection + QLatin1Char('\\'), Qt::CaseInsensitive);
}

// One control character, a tab included, switches the whole text to the percent-encoded form.
// Otherwise the quotes also protect texts that look like another kind: the text "dword:1" is
// stored in quotes and comes back as text.
QString EncodeString(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return StringPrefix + QString::fromLatin1(text.toUtf8().toPercentEncoding());
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Kind tells which of the other members holds the value; the rest keep their defaults.
struct TStoredValue {
    TRegValueKind Kind = TRegValueKind::rvString;
    QString Text;
    quint32 Integer = 0;
    QByteArray Bytes;
};

// Tells the kind from the start of the raw text. Quotes are tested first, so a quoted text is
// never mistaken for a prefixed value, and whatever matches no form is taken as plain text.
TStoredValue DecodeValue(const QString &raw)
{
    TStoredValue value;
    if (raw.startsWith(QLatin1Char('"')) || raw.startsWith(QLatin1Char('\''))) {
        value.Text = TIniDocument::UnquoteValue(raw);
    } else if (raw.startsWith(StringPrefix, Qt::CaseInsensitive)) {
        value.Text = QString::fromUtf8(QByteArray::fromPercentEncoding(raw.mid(StringPrefix.size()).toLatin1()));
    } else if (raw.startsWith(IntegerPrefix, Qt::CaseInsensitive)) {
        bool ok = false;
        // "dword:00000cea" gives 3306. Digits that do not fit 32 bits fail the conversion just as
        // invalid ones do.
        value.Integer = raw.mid(IntegerPrefix.size()).trimmed().toUInt(&ok, 16);
        // A damaged number is kept as text so that reading it as an integer fails loudly.
        value.Kind = ok ? TRegValueKind::rvInteger : TRegValueKind::rvString;
        if (!ok) value.Text = raw;
    } else if (raw.startsWith(BinaryPrefix, Qt::CaseInsensitive)) {
        value.Kind = TRegValueKind::rvBinary;
        QString hex = raw.mid(BinaryPrefix.size());
        hex.remove(QLatin1Char(','));
        hex.remove(QLatin1Char(' '));
        value.Bytes = QByteArray::fromHex(hex.toLatin1());
    } else {
        value.Text = raw;  // edited by hand
    }
    return value;
}

QString EncodeBytes(const QByteArray &bytes)
{
    // An empty array is stored as the bare prefix, so it still reads back as a binary value and
    // not as a missing one.
    return BinaryPrefix + QString::fromLatin1(bytes.toHex(','));
}

TIniDocument LoadRegistry(bool forChange = false)
{
    try {
        return forChange ? TIniDocument::LoadForChange(RegistryFileName()) : TIniDocument::Load(RegistryFileName());
    } catch (const EInOutError &e) {
        throw ERegistryException(e.Message());
    }
}

std::optional<TStoredValue> ReadValueOf(const TIniDocument &doc, const QString &key, const QString &valueName)
{
    // The raw text is needed here, because its quotes are what tells a text from a typed value.
    const auto raw = doc.ReadRaw(SectionOf(key), EncodeName(valueName));
    if (!raw) return std::nullopt;
    return DecodeValue(*raw);
}

std::optional<TStoredValue> ReadValue(const QString &key, const QString &valueName)
{
    std::lock_guard lock(RegistryLock());
    return ReadValueOf(LoadRegistry(), key, valueName);
}

// Runs one change of the registry file under the process's lock and the file's lock, so that
// concurrent writers in this and other processes never lose each other's changes.
template <typename TChange>
auto ChangeRegistry(TChange change)
{
    std::lock_guard lock(RegistryLock());
    const QString fileName = RegistryFileName();
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            throw ERegistryException(QStringLiteral("Cannot create \"%1\"").arg(folder));
        // Applies only to a folder made just now; the permissions of an existing one are left
        // alone.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A lock the kernel holds: nothing in it needs syncing, and none is left behind by a crash.
    TFileLock fileLock(fileName + QStringLiteral(".lock"));
    if (!fileLock.TryLock(10000)) {
        // An error text means the lock file itself could not be used; without one, another holder
        // kept the lock for the whole wait.
        if (!fileLock.ErrorText().isEmpty())
            throw ERegistryException(
                QStringLiteral("Cannot create \"%1.lock\": %2").arg(fileName, fileLock.ErrorText()));
        throw ERegistryException(QStringLiteral("The registry file \"%1\" is locked by another program").arg(fileName));
    }
    // Loaded only after both locks are held. A document read earlier could lack another process's
    // change, and saving it would undo that change.
    TIniDocument doc = LoadRegistry(true);
    const auto result = change(doc);
    if (result) {
        try {
            doc.Save(fileName, TIniDocument::TSaveMode::ReplacePrivate);
        } catch (const EInOutError &e) {
            throw ERegistryException(e.Message());
        }
        QFile::setPermissions(fileName, QFile::ReadOwner | QFile::WriteOwner);
    }
    return result;
}

// Reports a change every time, so the file is saved even when the value already stood so.
void WriteRaw(const QString &key, const QString &valueName, const QString &raw)
{
    ChangeRegistry([&](TIniDocument &doc) {
        doc.Write(SectionOf(key), EncodeName(valueName), raw);
        return true;
    });
}

// Being marked as never returning lets TextOf end in this call without a return value.
[[noreturn]] void RaiseInvalidType(const QString &valueName)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(valueName));
}

}  // namespace

QString RegistryFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Rondelo/registry.ini");
}

namespace {

QString TextOf(const std::optional<TStoredValue> &value, const QString &valueName)
{
    if (!value) return QString();
    switch (value->Kind) {
    case TRegValueKind::rvString: return value->Text;
    // Shown as signed: a stored "dword:ffffffff" reads as "-1".
    case TRegValueKind::rvInteger: return QString::number(qint32(value->Integer));
    case TRegValueKind::rvBinary: break;
    }
    RaiseInvalidType(valueName);
}

}  // namespace

QString RegReadString(const QString &key, const QString &valueName)
{
    return TextOf(ReadValue(key, valueName), valueName);
}

QStringList RegReadStrings(const QString &key, const QStringList &valueNames)
{
    TIniDocument doc;
    {
        std::lock_guard lock(RegistryLock());
        doc = LoadRegistry();
    }
    // The document is a local copy by now, so decoding needs no lock. A binary value among the
    // names raises, and no partial list is returned.
    QStringList texts;
    for (const QString &name : valueNames)
        texts.append(TextOf(ReadValueOf(doc, key, name), name));
    return texts;
}

void RegWriteString(const QString &key, const QString &valueName, const QString &text)
{
    WriteRaw(key, valueName, EncodeString(text));
}

void RegWriteStrings(const QString &key, const QList<std::pair<QString, std::optional<QString>>> &values)
{
    const QString section = SectionOf(key);
    // Run up to twice, first on a throwaway copy and then on the document that is saved, so it
    // must depend on nothing left over from the first run.
    const auto apply = [&](TIniDocument &doc) {
        bool changed = false;
        for (const auto &[name, text] : values) {
            const QString encodedName = EncodeName(name);
            if (!text) {
                // DeleteKey stands on the left so that it still runs when an earlier pair has
                // already set the flag.
                changed = doc.DeleteKey(section, encodedName) || changed;
                continue;
            }
            const QString raw = EncodeString(*text);
            // Compares the stored form, not the meaning: an integer 5 is replaced by the text "5"
            // although both read alike. A missing value never equals raw, so an empty text is
            // still written, as a pair of quotes.
            if (doc.ReadRaw(section, encodedName) == raw)
                continue;
            doc.Write(section, encodedName, raw);
            changed = true;
        }
        return changed;
    };
    {
        // Nothing to change: no lock file and no write.
        std::lock_guard lock(RegistryLock());
        TIniDocument current = LoadRegistry();
        if (!apply(current))
            return;
    }
    // The block above has ended and released the mutex, which ChangeRegistry takes again; calling
    // it inside would deadlock. The change is applied afresh because another process may have
    // written the file since the check.
    ChangeRegistry(apply);
}

QByteArray RegReadBinary(const QString &key, const QString &valueName)
{
    const auto value = ReadValue(key, valueName);
    if (!value) return QByteArray();
    // Only a missing value gives empty bytes; a text or integer under this name raises.
    if (value->Kind != TRegValueKind::rvBinary) RaiseInvalidType(valueName);
    return value->Bytes;
}

void RegWriteBinary(const QString &key, const QString &valueName, const QByteArray &bytes)
{
    WriteRaw(key, valueName, EncodeBytes(bytes));
}

int RegReadInteger(const QString &key, const QString &valueName)
{
    const auto value = ReadValue(key, valueName);
    if (!value) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(valueName));
    if (value->Kind != TRegValueKind::rvInteger) RaiseInvalidType(valueName);
    // The 32 bits are reinterpreted as signed, so "dword:fffffffe" gives -2, matching the unsigned
    // cast in RegWriteInteger.
    return qint32(value->Integer);
}

void RegWriteInteger(const QString &key, const QString &valueName, int value)
{
    // Padded to eight digits: 3306 is written as "00000cea" and -1 as "ffffffff".
    WriteRaw(key, valueName, IntegerPrefix + QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')));
}

// A key also exists when only a subkey has a section: with "[A\B]" alone in the file, "A" exists
// too.
bool RegKeyExists(const QString &key)
{
    const QString section = SectionOf(key);
    if (section.isEmpty()) return true;  // the root
    std::lock_guard lock(RegistryLock());
    for (const QString &name : LoadRegistry().SectionNames())
        if (name.compare(section, Qt::CaseInsensitive) == 0 || IsBelow(name, section)) return true;
    return false;
}

bool RegValueExists(const QString &key, const QString &valueName)
{
    return ReadValue(key, valueName).has_value();
}

std::optional<TRegValueKind> RegValueKind(const QString &key, const QString &valueName)
{
    const auto value = ReadValue(key, valueName);
    if (!value) return std::nullopt;
    return value->Kind;
}

void RegCreateKey(const QString &key)
{
    // A key that exists only through its subkeys gets no section of its own here.
    if (RegKeyExists(key)) return;
    ChangeRegistry([&](TIniDocument &doc) {
        doc.AddSection(SectionOf(key));
        return true;
    });
}

QStringList RegGetKeyNames(const QString &key)
{
    const QString section = SectionOf(key);
    QStringList names;
    {
        std::lock_guard lock(RegistryLock());
        for (const QString &name : LoadRegistry().SectionNames()) {
            if (!IsBelow(name, section)) continue;
            // For key "A", the section "A\B\C" leaves "B\C", whose first part "B" is the direct
            // subkey. Several sections can share that part, hence the duplicate check below.
            const QString rest = section.isEmpty() ? name : name.mid(section.size() + 1);
            const QString child = DecodeName(rest.section(QLatin1Char('\\'), 0, 0));
            if (!names.contains(child, Qt::CaseInsensitive)) names.append(child);
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

QStringList RegGetValueNames(const QString &key)
{
    std::lock_guard lock(RegistryLock());
    QStringList names = LoadRegistry().KeyNames(SectionOf(key));
    // An unnamed value, stored as "@", comes back as an empty string in the list.
    for (QString &name : names) name = DecodeName(name);
    return names;
}

bool RegDeleteKey(const QString &key)
{
    const QString section = SectionOf(key);
    if (section.isEmpty()) return false;  // the root stays
    return ChangeRegistry([&](TIniDocument &doc) {
        // Subkeys are sections of their own, so erasing the key's section does not remove them;
        // the loop does. The key may have no section and still count as removed through its
        // subkeys.
        bool removed = doc.EraseSection(section);
        for (const QString &name : doc.SectionNames())
            if (IsBelow(name, section)) removed = doc.EraseSection(name) || removed;
        return removed;
    });
}

bool RegDeleteValue(const QString &key, const QString &valueName)
{
    // The result of DeleteKey serves twice: it is the return value, and when false it keeps the
    // file from being rewritten.
    return ChangeRegistry([&](TIniDocument &doc) { return doc.DeleteKey(SectionOf(key), EncodeName(valueName)); });
}
