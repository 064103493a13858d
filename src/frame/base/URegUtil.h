#pragma once
// The per-user registry: keys with paths like "Software\Korvanta\Rondelo" holding named values of
// three kinds (text, integer, bytes). Kept in one INI-format file in the user's config folder,
// "Rondelo/registry.ini" below XDG_CONFIG_HOME, readable by the user only (it holds scrambled logon
// passwords). Key paths and value names are compared without regard to letter case. Reads never
// create a key or a value; writes create the key path they need. Safe to use from several threads
// and several processes at once.
#include "frame/base/UException.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// A value of the wrong kind, a missing value that has to be there, or a registry file that cannot
// be read or written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

enum class TRegValueKind { rvString, rvInteger, rvBinary };

// The registry file; the folder is created (mode 0700) on the first write.
QString RegistryFileName();

// The text value; empty when the key or the value is missing. An integer value reads as its decimal
// text. A binary value raises ERegistryException "Invalid data type for '<name>'".
QString RegReadString(const QString &key, const QString &valueName);
// RegReadString of each name, in order, from one reading of the registry file.
QStringList RegReadStrings(const QString &key, const QStringList &valueNames);
void RegWriteString(const QString &key, const QString &valueName, const QString &text);
// Sets several text values of one key at once: each pair sets the named value to its text, or
// removes the value when the text is absent. The file is written once, and not at all when every
// value already stands so, since each write of the file waits for the disk.
void RegWriteStrings(const QString &key, const QList<std::pair<QString, std::optional<QString>>> &values);
// The bytes; empty when the key or the value is missing.
QByteArray RegReadBinary(const QString &key, const QString &valueName);
void RegWriteBinary(const QString &key, const QString &valueName, const QByteArray &bytes);

// An integer value. A missing value raises "Failed to get data for '<name>'", a value of another
// kind "Invalid data type for '<name>'" (both ERegistryException).
int RegReadInteger(const QString &key, const QString &valueName);
void RegWriteInteger(const QString &key, const QString &valueName, int value);

bool RegKeyExists(const QString &key);
bool RegValueExists(const QString &key, const QString &valueName);
std::optional<TRegValueKind> RegValueKind(const QString &key, const QString &valueName);
// Creates the key (and the keys above it) when missing.
void RegCreateKey(const QString &key);
// Names of the key's direct subkeys, sorted without regard to letter case; empty for a missing key.
QStringList RegGetKeyNames(const QString &key);
// Names of the key's values in the order they were first written; empty for a missing key.
QStringList RegGetValueNames(const QString &key);
// Removes the key with all its values and subkeys; false when it did not exist.
bool RegDeleteKey(const QString &key);
// False when the value did not exist.
bool RegDeleteValue(const QString &key, const QString &valueName);
