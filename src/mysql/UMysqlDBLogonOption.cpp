/*
 * Moves the MySQL logon settings between the object's text fields and the places they are kept:
 * registry, ini file, command line and an open connection. Each load has a matching save or apply
 * that handles the same settings, so a new setting has to be added on both sides. The registry and
 * ini methods let the base class do its part first and then add the server, port, user and
 * database. Once a session is open, AfterConnect may raise the server's packet limit and then log
 * on a second time.
 */
#include "mysql/UMysqlDBLogonOption.h"

#include "frame/base/ULog.h"
#include "frame/base/UMyIniFile.h"
#include "frame/base/URegUtil.h"
#include "mysql/UDBUtil.h"
#include "mysql/ULogonStore.h"
#include "mysql/USSHConnection.h"
#include "mysql/db/UUniQuery.h"

namespace {

// The long name wins. The short one is read only when the long one is absent or blank, so
// mysql_port=3307 beside port=3308 gives 3307.
QString CmdValue(const QStringList &params, const QString &longName, const QString &shortName)
{
    const QString value = TLogonOption::CmdParamValue(params, longName).trimmed();
    if (!value.isEmpty()) return value;
    return TLogonOption::CmdParamValue(params, shortName).trimmed();
}

// Each setting's argument names, long then short, in the order of the written arguments.
struct TCmdParam {
    // A pointer to member lets one table drive reading, writing and listing the arguments, so a
    // row added to kCmdParams reaches all three methods.
    QString TMysqlDBLogonOption::*Setting;
    const char *LongName;
    const char *ShortName;
};
const TCmdParam kCmdParams[] = {
    {&TMysqlDBLogonOption::Username, "mysql_username", "username"}, {&TMysqlDBLogonOption::Password, "mysql_password", "password"},
    {&TMysqlDBLogonOption::Server, "mysql_server", "server"},       {&TMysqlDBLogonOption::Database, "mysql_database", "database"},
    {&TMysqlDBLogonOption::Port, "mysql_port", "port"},             {&TMysqlDBLogonOption::UseUnicode, "mysql_unicode", "unicode"}};

}  // namespace

// Stops at the first empty field, so ErrorText names one problem at a time, in the order of the
// table. The database may stay empty: a MySQL session can be opened without one.
bool TMysqlDBLogonOption::Validate()
{
    struct Required {
        const QString *Value;
        const char *Message;
    };
    const Required required[] = {{&Username, "Please enter Username."},
                                 {&Password, "Please enter Password."},
                                 {&Server, "Please enter Server (hostname or ip)."},
                                 {&Port, "Please enter Port."}};
    for (const Required &r : required) {
        if (r.Value->isEmpty()) {
            ErrorText = QString::fromLatin1(r.Message);
            return false;
        }
    }
    return true;
}

// Blanks around the number are ignored: " 3307 " gives 3307, while an empty text or "abc" gives
// 3306.
int TMysqlDBLogonOption::PortNumber() const
{
    bool ok = false;
    const int port = Port.trimmed().toInt(&ok);
    return ok ? port : 3306;
}

void TMysqlDBLogonOption::LoadRegistry(const QString &logonName)
{
    TDBLogonOption::LoadRegistry(logonName);
    const QString key = GetServerKey(logonName);
    Server = logonstore::RegString(key, QStringLiteral("Server"));
    // The registry holds the port as an integer, the field as text; an entry without a port shows
    // "3306".
    Port = QString::number(logonstore::RegInteger(key, QStringLiteral("Port"), 3306));
    Username = logonstore::RegString(key, QStringLiteral("Username"));
    Database = logonstore::RegString(key, QStringLiteral("Database"));
}

void TMysqlDBLogonOption::SaveRegistry(const QString &logonName)
{
    // Checked before anything is written, so a bad port never leaves half an entry behind.
    bool ok = false;
    const int port = Port.trimmed().toInt(&ok);
    // There is no fallback to 3306 as in PortNumber: an empty or non-numeric port throws here,
    // before the base class has written its part.
    if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Port));
    TDBLogonOption::SaveRegistry(logonName);
    const QString key = GetServerKey(logonName);
    RegWriteString(key, QStringLiteral("Server"), Server);
    RegWriteInteger(key, QStringLiteral("Port"), port);
    RegWriteString(key, QStringLiteral("Username"), Username);
    RegWriteString(key, QStringLiteral("Database"), Database);
}

void TMysqlDBLogonOption::LoadIni(const QString &fileName, const QString &section)
{
    TDBLogonOption::LoadIni(fileName, section);
    const TMyIniFile ini(fileName);
    Server = ini.ReadString(section, QStringLiteral("Server"), QString());
    // The ini file keeps the port as text, so it comes back just as it was typed, numeric or not;
    // 3306 stands in only when there is no entry.
    Port = ini.ReadString(section, QStringLiteral("Port"), QStringLiteral("3306"));
    Username = ini.ReadString(section, QStringLiteral("Username"), QString());
    Database = ini.ReadString(section, QStringLiteral("Database"), QString());
}

void TMysqlDBLogonOption::SaveIni(const QString &fileName, const QString &section)
{
    TDBLogonOption::SaveIni(fileName, section);
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("Server"), Server);
    ini.WriteString(section, QStringLiteral("Port"), Port);
    ini.WriteString(section, QStringLiteral("Username"), Username);
    ini.WriteString(section, QStringLiteral("Database"), Database);
}

// Overwrites every setting in the table. An argument that was not given leaves its field empty
// rather than at its former value, and an empty port is then reported by Validate.
void TMysqlDBLogonOption::LoadFromCmdParams(const QStringList &params)
{
    for (const TCmdParam &param : kCmdParams)
        this->*param.Setting = CmdValue(params, QLatin1String(param.LongName), QLatin1String(param.ShortName));
    // Lower case gives the option one spelling, so "True" and "TRUE" are both kept as "true".
    UseUnicode = UseUnicode.toLower();
}

// Writes the long names only, which CmdValue looks up first. The leading blank lets the text
// follow a program name directly, as in: mysql_server="db1" mysql_port="3306".
QString TMysqlDBLogonOption::GetCmdParamsText() const
{
    QStringList parts;
    // Both values go into one arg call, which fills the places in a single pass; with chained
    // calls a "%2" inside a value would itself be replaced.
    for (const TCmdParam &param : kCmdParams)
        parts << QStringLiteral("%1=\"%2\"").arg(QLatin1String(param.LongName), this->*param.Setting);
    return u' ' + parts.join(u' ');
}

QStringList TMysqlDBLogonOption::GetCmdParamNames() const
{
    QStringList names;
    for (const TCmdParam &param : kCmdParams) names << QLatin1String(param.LongName) << QLatin1String(param.ShortName);
    return names;
}

void TMysqlDBLogonOption::LoadFromConnection(const TUniConnection &connection)
{
    Server = connection.Server();
    Port = QString::number(connection.Port());
    Username = connection.Username();
    Password = connection.Password();
    Database = connection.Database();
    UseUnicode = connection.SpecificOptions().Value(QStringLiteral("UseUnicode"));
}

// The counterpart of LoadFromConnection. The port passes through PortNumber, so a text that is not
// a number connects to 3306 instead of failing.
void TMysqlDBLogonOption::ApplyToConnection(TUniConnection &connection) const
{
    connection.SetServer(Server);
    connection.SetPort(PortNumber());
    connection.SetUsername(Username);
    connection.SetPassword(Password);
    connection.SetDatabase(Database);
    connection.SpecificOptions().SetValue(QStringLiteral("UseUnicode"), UseUnicode);
}

void TMysqlDBLogonOption::LoadFromConnectionWithSSH(const TUniConnection &connection, const TSSHConnection &tunnel)
{
    TDBLogonOption::LoadFromConnectionWithSSH(connection, tunnel);
    // Has to follow the base call: while the tunnel is up, its destination port replaces whatever
    // port that call left in the field.
    if (tunnel.ChannelConnected()) Port = QString::number(tunnel.DestPort);
}

// Over SSH the title names the SSH host in place of the database server, for example "SSH
// user@gateway:3306:sales".
QString TMysqlDBLogonOption::GetConnectionTitle(const TUniConnection &connection) const
{
    if (UseSSH) return QStringLiteral("SSH ") + Username + u'@' + SSHOption().SSHHost + u':' + Port + u':' + Database;
    return ConnectionToTitle(connection);
}

void TMysqlDBLogonOption::AfterConnect(TUniConnection &connection)
{
    if (!connection.Connected()) return;
    bool raised = false;
    try {
        raised = RaisePacketLimit(connection);
    } catch (const Exception &) {
        // The limit is a convenience: a logon never fails over it.
    }
    // Only a new session sees a raised global value. When nothing was raised a new session would
    // see what this one sees, and a second logon would only cost every run a round of handshakes.
    if (!raised) return;
    // Outside the try block on purpose: a failed reconnect leaves no usable session, so its
    // exception has to reach the caller.
    connection.Disconnect();
    connection.Connect();
}

// Reads the present limit, checks the user's privilege, then sets the global value. True is
// returned only after the SET statement has succeeded, because AfterConnect reconnects on it.
bool TMysqlDBLogonOption::RaisePacketLimit(TUniConnection &connection)
{
    TLogger *log = TLog::GetGlobalLogger();
    qint64 current = 0;
    try {
        TUniQuery query(&connection);
        query.SetSQL(QStringLiteral("SHOW VARIABLES LIKE '%max_allowed_packet%'"));
        query.Open();
        if (!query.Eof()) current = query.Fields(1).AsLargeInt();
    } catch (const Exception &) {
        // An unreadable limit counts as 0, which is below the wanted value, so the privilege check
        // still decides what happens.
        current = 0;
    }
    // The wanted 524288000 bytes are 500 MB. A server at 67108864 (64 MB) goes on to the next
    // step; one already raised by an earlier logon returns here, without a reconnect.
    if (current >= WantedMaxAllowedPacket) return false;

    // Only a user who may change global settings tries; anyone else would only earn an error.
    TUniQuery privilege(&connection);
    // GRANTEE holds the account with both halves quoted, while CURRENT_USER() returns it bare, so
    // root@localhost is rebuilt as 'root'@'localhost'. An exception from this query is not caught
    // here but in AfterConnect.
    privilege.SetSQL(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.USER_PRIVILEGES WHERE PRIVILEGE_TYPE IN "
                                    "('SUPER', 'SYSTEM VARIABLES ADMIN', 'SYSTEM_VARIABLES_ADMIN') AND GRANTEE = "
                                    "CONCAT('''', SUBSTRING_INDEX(CURRENT_USER(), '@', 1), '''@''', "
                                    "SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')"));
    privilege.Open();
    // COUNT(*) returns one row even when nothing matches, so the field can be read without testing
    // Eof.
    if (privilege.Fields(0).AsLargeInt() == 0) {
        log->Debug(QStringLiteral("max_allowed_packet system value: %1; the user may not change it").arg(current));
        return false;
    }
    try {
        connection.ExecSQL(QStringLiteral("set global max_allowed_packet = %1").arg(WantedMaxAllowedPacket));
        log->Debug(QStringLiteral("set max_allowed_packet to %1").arg(WantedMaxAllowedPacket));
        return true;
    } catch (const Exception &e) {
        log->Debug(QStringLiteral("max_allowed_packet system value: %1").arg(current));
        log->Debug(QStringLiteral("max_allowed_packet set exception: %1").arg(e.Message()));
    }
    return false;
}
