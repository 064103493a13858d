/*
 * Moves a logon's Unicode switch and SSH settings between memory, the registry, an INI section and
 * the live connection objects. Loading and saving run the base class first, then handle the values
 * added here, and pass the SSH details on only when UseSSH is set. UseUnicode stays text in
 * memory, so it goes through BoolTextToBool before it is written. What differs between database
 * kinds comes from the virtual GetDBType, LoadFromConnection and ApplyToConnection.
 */
#include "mysql/UDBLogonOption.h"

#include "frame/base/UMyIniFile.h"
#include "frame/base/URegUtil.h"
#include "mysql/UDBUtil.h"
#include "mysql/ULogonStore.h"
#include "mysql/USSHConnection.h"
#include "mysql/db/UUniConnection.h"

TDBLogonOption::TDBLogonOption() : FSSHOption(std::make_unique<TSSHConnectionOption>()) {}

TDBLogonOption::~TDBLogonOption() = default;

bool TDBLogonOption::BoolTextToBool(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const qlonglong number = trimmed.toLongLong(&ok);
    // So "-1" and " 2 " are true and "0" is false; text that is no whole number or does not fit 64
    // bits, such as "yes", is false too.
    return ok && number != 0;
}

QString TDBLogonOption::GetRegistryKey() const
{
    // Two kinds are stored under another name than GetDBType gives: "SQL Server" ends in
    // "SqlServerList". Changing a name here would hide the logons already stored under it.
    QString typeName = GetDBType();
    if (typeName == u"PostgreSQL") typeName = QStringLiteral("Postgres");
    else if (typeName == u"SQL Server") typeName = QStringLiteral("SqlServer");
    return QStringLiteral("Software\\Korvanta\\") + typeName + QStringLiteral("List");
}

void TDBLogonOption::LoadRegistry(const QString &logonName)
{
    TLogonOption::LoadRegistry(logonName);
    const QString key = GetServerKey(logonName);
    if (RegValueExists(key, QStringLiteral("UseUnicode")))
        UseUnicode = logonstore::RegInteger(key, QStringLiteral("UseUnicode"), 0) != 0 ? QStringLiteral("True") : QStringLiteral("False");
    else
        UseUnicode = QStringLiteral("0");
    UseSSH = logonstore::RegInteger(key, QStringLiteral("UseSSH"), 0) != 0;
    // With the flag off, FSSHOption keeps what it held from an earlier load, so UseSSH has to be
    // tested before its values are used.
    if (UseSSH) FSSHOption->LoadRegistry(key);
}

void TDBLogonOption::SaveRegistry(const QString &logonName)
{
    TLogonOption::SaveRegistry(logonName);
    const QString key = GetServerKey(logonName);
    RegWriteInteger(key, QStringLiteral("UseUnicode"), BoolTextToBool(UseUnicode) ? 1 : 0);
    RegWriteInteger(key, QStringLiteral("UseSSH"), UseSSH ? 1 : 0);
    if (UseSSH) FSSHOption->SaveRegistry(key);
}

void TDBLogonOption::LoadIni(const QString &fileName, const QString &section)
{
    TLogonOption::LoadIni(fileName, section);
    const TMyIniFile ini(fileName);
    UseUnicode = ini.ReadBool(section, QStringLiteral("UseUnicode"), false) ? QStringLiteral("True") : QStringLiteral("False");
    UseSSH = ini.ReadBool(section, QStringLiteral("UseSSH"), false);
    if (UseSSH) FSSHOption->LoadIni(fileName, section);
}

void TDBLogonOption::SaveIni(const QString &fileName, const QString &section)
{
    TLogonOption::SaveIni(fileName, section);
    TMyIniFile ini(fileName);
    ini.WriteBool(section, QStringLiteral("UseUnicode"), BoolTextToBool(UseUnicode));
    ini.WriteBool(section, QStringLiteral("UseSSH"), UseSSH);
    ini.WriteString(section, QStringLiteral("DBType"), GetDBType());
    if (UseSSH) FSSHOption->SaveIni(fileName, section);
}

QString TDBLogonOption::Describe() const
{
    return QStringLiteral("DBType: %1, UseSSH: %2, UseUnicode: %3")
        .arg(GetDBType(), UseSSH ? QStringLiteral("-1") : QStringLiteral("0"), UseUnicode);
}

void TDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection &connection, const TSSHConnection &tunnel)
{
    UseSSH = tunnel.ChannelConnected();
    FSSHOption->LoadFromConnection(tunnel);
    LoadFromConnection(connection);
}

void TDBLogonOption::ApplyToConnectionWithSSH(TUniConnection &connection, TSSHConnection &tunnel) const
{
    // The tunnel gets its settings even when UseSSH is off; whether to open it is left to the
    // caller.
    FSSHOption->ApplyToConnection(tunnel);
    ApplyToConnection(connection);
}

QString TDBLogonOption::GetConnectionTitle(const TUniConnection &connection) const
{
    return ConnectionToTitle(connection);
}
