/*
 * Moves one logon's SSH settings between three places: a live tunnel object, a registry key and a
 * section of a session file. In memory the password is kept in usable form; saving scrambles it
 * and writes a flag next to it, and loading needs that flag to turn the text back. Both storage
 * forms use the same value names.
 */
#include "mysql/USSHConnectionOption.h"

#include "frame/base/UMyIniFile.h"
#include "frame/base/URegUtil.h"
#include "mysql/UCryptUtil.h"
#include "mysql/ULogonStore.h"
#include "mysql/USSHConnection.h"

// Leaves SSHSavePassword and SSHPasswordEncrypted as they were, since a tunnel has no such
// settings.
void TSSHConnectionOption::LoadFromConnection(const TSSHConnection &tunnel)
{
    SSHHost = tunnel.Host;
    SSHPort = tunnel.Port;
    SSHUserName = tunnel.User;
    SSHPassword = tunnel.Password;
}

// Sets only the login fields. The destination and local ports stay as they are, and a tunnel
// already open is not reconnected.
void TSSHConnectionOption::ApplyToConnection(TSSHConnection &tunnel) const
{
    tunnel.Host = SSHHost;
    tunnel.Port = SSHPort;
    tunnel.User = SSHUserName;
    tunnel.Password = SSHPassword;
}

void TSSHConnectionOption::LoadRegistry(const QString &key)
{
    SSHHost = logonstore::RegString(key, QStringLiteral("SSHHost"));
    SSHPort = logonstore::RegInteger(key, QStringLiteral("SSHPort"), 22);
    SSHUserName = logonstore::RegString(key, QStringLiteral("SSHUserName"));
    SSHSavePassword = logonstore::RegInteger(key, QStringLiteral("SSHSavePassword"), 0) != 0;
    // Read before the password, because it tells how the stored text is to be decoded.
    const int flag = logonstore::RegInteger(key, QStringLiteral("SSHPasswordEncrypted"), PasswordNotScrambled);
    SSHPasswordEncrypted = flag != PasswordNotScrambled;
    SSHPassword = logonstore::RegPassword(key, QStringLiteral("SSHPassword"), flag);
}

void TSSHConnectionOption::SaveRegistry(const QString &key) const
{
    // When the password is not to be saved, an empty one is stored, which overwrites any password
    // left from an earlier save.
    const TStoredPassword stored = ScramblePasswordForStore(SSHSavePassword ? SSHPassword : QString());
    RegWriteString(key, QStringLiteral("SSHHost"), SSHHost);
    RegWriteInteger(key, QStringLiteral("SSHPort"), SSHPort);
    RegWriteString(key, QStringLiteral("SSHUserName"), SSHUserName);
    RegWriteInteger(key, QStringLiteral("SSHSavePassword"), SSHSavePassword ? 1 : 0);
    // The flag comes from the scrambling just done, not from SSHPasswordEncrypted, so it fits the
    // text written below.
    RegWriteInteger(key, QStringLiteral("SSHPasswordEncrypted"), stored.Flag);
    RegWriteString(key, QStringLiteral("SSHPassword"), stored.Text);
}

void TSSHConnectionOption::LoadIni(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    SSHHost = ini.ReadString(section, QStringLiteral("SSHHost"), QString());
    SSHPort = ini.ReadInteger(section, QStringLiteral("SSHPort"), 22);
    SSHUserName = ini.ReadString(section, QStringLiteral("SSHUserName"), QString());
    SSHSavePassword = ini.ReadBool(section, QStringLiteral("SSHSavePassword"), false);
    const int flag = ini.ReadInteger(section, QStringLiteral("SSHPasswordEncrypted"), PasswordNotScrambled);
    SSHPasswordEncrypted = flag != PasswordNotScrambled;
    // Comes last, so when a bad text raises here the other fields have already been loaded.
    SSHPassword = UnscrambleStoredPassword(ini.ReadString(section, QStringLiteral("SSHPassword"), QString()), flag);
}

void TSSHConnectionOption::SaveIni(const QString &fileName, const QString &section) const
{
    TMyIniFile ini(fileName);
    // Flag and text come from one call and must be written together, or LoadIni would decode the
    // text the wrong way.
    const TStoredPassword stored = ScramblePasswordForStore(SSHPassword);
    ini.WriteString(section, QStringLiteral("SSHHost"), SSHHost);
    ini.WriteInteger(section, QStringLiteral("SSHPort"), SSHPort);
    ini.WriteString(section, QStringLiteral("SSHUserName"), SSHUserName);
    ini.WriteBool(section, QStringLiteral("SSHSavePassword"), SSHSavePassword);
    ini.WriteInteger(section, QStringLiteral("SSHPasswordEncrypted"), stored.Flag);
    ini.WriteString(section, QStringLiteral("SSHPassword"), stored.Text);
}
