/*
 * Keeps a logon's settings in two stores: one registry subkey per remembered logon, and a section
 * of an ini file. Both hold the user's save choice, a flag for the form of the password text, and
 * the text itself; loading turns the text back with the flag stored beside it, so the two belong
 * together. Registry reads go through logonstore, which puts a default in place of a missing or
 * damaged value, while ini reads use the ini object directly.
 */
#include "mysql/ULogonOption.h"

#include "frame/base/UMyIniFile.h"
#include "frame/base/URegUtil.h"
#include "mysql/UCryptUtil.h"
#include "mysql/ULogonStore.h"

QString TLogonOption::GetServerKey(const QString &logonName) const
{
    return GetRegistryKey() + u'\\' + EncodeServerName(logonName);
}

QString TLogonOption::EncodeServerName(const QString &name)
{
    // A backslash separates registry keys, so a name holding one would open a nested key:
    // "host\db" is stored as the single subkey "host//db".
    QString encoded = name;
    return encoded.replace(u'\\', QStringLiteral("//"));
}

QString TLogonOption::DecodeServerName(const QString &storedName)
{
    QString decoded = storedName;
    decoded.replace(QStringLiteral("//"), QStringLiteral("\\"));
    // This second spelling of a backslash is only read; EncodeServerName writes "//".
    return decoded.replace(QStringLiteral("_$slash$_"), QStringLiteral("\\"));
}

void TLogonOption::GetServerList(QStringList &list) const
{
    list.clear();
    for (const QString &name : RegGetKeyNames(GetRegistryKey()))
        if (name != u"LastTime") list << DecodeServerName(name);
}

QString TLogonOption::GetLastServer(const QString &role) const
{
    return logonstore::RegString(GetRegistryKey(), QStringLiteral("Last") + role + QStringLiteral("Server"));
}

void TLogonOption::SetLastServer(const QString &logonName, const QString &role) const
{
    // The name is stored as a value's data and not as a key name, so it needs no encoding.
    RegWriteString(GetRegistryKey(), QStringLiteral("Last") + role + QStringLiteral("Server"), logonName);
}

QString TLogonOption::CmdParamValue(const QStringList &params, const QString &name)
{
    for (const QString &param : params) {
        const qsizetype equals = param.indexOf(u'=');
        if (equals < 0) continue;
        // Only the first equals sign splits, so "password=a=b" gives "a=b"; the name is trimmed,
        // the value keeps its blanks.
        if (param.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0) return param.mid(equals + 1);
    }
    return QString();
}

void TLogonOption::LoadRegistry(const QString &logonName)
{
    const QString key = GetServerKey(logonName);
    SavePassword = logonstore::RegInteger(key, QStringLiteral("Save Password"), 0) != 0;
    const int flag = logonstore::RegInteger(key, QStringLiteral("PasswordEncrypted"), PasswordNotScrambled);
    PasswordEncrypted = flag != PasswordNotScrambled;
    Password = logonstore::RegPassword(key, QStringLiteral("Password"), flag);
}

// With SavePassword off, what is written here replaces the password text and flag of an earlier
// save.
void TLogonOption::SaveRegistry(const QString &logonName)
{
    const QString key = GetServerKey(logonName);
    // The registry keeps a password only when the user asked for it.
    const TStoredPassword stored = ScramblePasswordForStore(SavePassword ? Password : QString());
    RegWriteInteger(key, QStringLiteral("Save Password"), SavePassword ? 1 : 0);
    RegWriteInteger(key, QStringLiteral("PasswordEncrypted"), stored.Flag);
    RegWriteString(key, QStringLiteral("Password"), stored.Text);
}

void TLogonOption::LoadIni(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    SavePassword = ini.ReadBool(section, QStringLiteral("SavePassword"), false);
    const int flag = ini.ReadInteger(section, QStringLiteral("PasswordEncrypted"), PasswordNotScrambled);
    PasswordEncrypted = flag != PasswordNotScrambled;
    // Unlike the registry path, nothing is caught here: an exception from unscrambling reaches the
    // caller.
    Password = UnscrambleStoredPassword(ini.ReadString(section, QStringLiteral("Password"), QString()), flag);
}

void TLogonOption::SaveIni(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    // Unattended runs log on from the session file, so it always carries the password (scrambled).
    const TStoredPassword stored = ScramblePasswordForStore(Password);
    ini.WriteBool(section, QStringLiteral("SavePassword"), SavePassword);
    ini.WriteInteger(section, QStringLiteral("PasswordEncrypted"), stored.Flag);
    ini.WriteString(section, QStringLiteral("Password"), stored.Text);
}
