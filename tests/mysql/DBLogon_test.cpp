// The logon driver against the real MariaDB and sshd: logons from a session file's logon section
// (plainly and through the tunnel), from arguments, through the dialog seam, and the connection
// check that reopens what broke.
#include "frame/base/URegUtil.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBLogon.h"
#include "mysql/UDBLogonForm.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UMysqlDBClassInit.h"
#include "mysql/UMysqlDBLogonOption.h"
#include "mysql/USSHConnection.h"
#include "mysql/UUniSqlExecutor.h"
#include "mysql/db/TestDatabase.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniQuery.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace testform {

// Stands in for the window: its "controls" are plain fields, and showing it presses Connect once.
class TMysqlLogonForm : public QObject, public TDBLogonForm {
public:
    explicit TMysqlLogonForm(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("MysqlLogonForm")); }
    // The registered creator function fills this before the form is shown, and SaveToOption is the
    // only way its values leave the form.
    TMysqlDBLogonOption Typed;  // what the user typed
    QString Status;
    // A failed connect does not leave this method as an exception; it only changes Status. The
    // caller of LogonByDialog therefore sees a dialog that closed normally, and learns of the
    // failure from the false result.
    void ShowModal() override
    {
        try {
            ConnectAndRemember();
            Status = QStringLiteral("Connected.");
        } catch (const Exception &e) {
            Status = QStringLiteral("Cannot Connect.");
        }
    }
    void InitForm() override {}
    // Nothing is held back here, so a wrong password gets as far as the server.
    bool ValidateForm() override { return true; }
    void LoadFromOption(TDBLogonOption &) override {}
    // The cast to a reference throws std::bad_cast if the option is of another kind. The SSH
    // settings are not touched, so they keep whatever the option already holds.
    void SaveToOption(TDBLogonOption &option) override
    {
        auto &mysql = dynamic_cast<TMysqlDBLogonOption &>(option);
        mysql.Username = Typed.Username;
        mysql.Password = Typed.Password;
        mysql.Server = Typed.Server;
        mysql.Port = Typed.Port;
        mysql.Database = Typed.Database;
        mysql.UseUnicode = QStringLiteral("True");
    }
};

}  // namespace testform

namespace {

// Each remembered logon is a subkey named after its connection title, and the value LastServer in
// this key holds the title used last.
const QString ListKey = QStringLiteral("Software\\Korvanta\\MysqlList");

// Each test makes its own TDBObjectFactory and takes both the logon and the connection from it. A
// logon made through one of them is therefore visible in the other, which is how the tests compare
// the logon's answers with the real state of the connection.
class DBLogonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterMysqlDBClasses(); }
    // Clears the remembered logons before each test, so a check that the key is missing or present
    // speaks only of that test.
    void SetUp() override { RegDeleteKey(ListKey); }

    // The password is passed separately so that a test can write a wrong one beside otherwise
    // correct values. With `ssh` given, Server and Port still name the database, and the SSH
    // fields add the way to it.
    QString SessionFile(const testenv::MariaDbServer &db, const QString &password, const std::optional<testenv::SshServer> &ssh = std::nullopt)
    {
        TMysqlDBLogonOption option;
        option.Server = db.host;
        option.Port = QString::number(db.port);
        option.Username = db.user;
        option.Password = password;
        option.Database = db.database;
        option.UseUnicode = QStringLiteral("True");
        if (ssh) {
            option.UseSSH = true;
            option.SSHOption().SSHHost = ssh->host;
            option.SSHOption().SSHPort = ssh->port;
            option.SSHOption().SSHUserName = ssh->user;
            option.SSHOption().SSHPassword = ssh->password;
        }
        const QString file = FDir.filePath(QStringLiteral("logon.xlf"));
        // The file name is the same for every call, and one test calls this first with SSH and
        // then without. Starting from no file keeps the earlier SSH values out of the later logon.
        QFile::remove(file);
        option.SaveIni(file, QStringLiteral("TargetDB"));
        return file;
    }
    // Asks the server itself, so the answer proves a working session rather than a connected flag
    // on the client.
    static QString Now(TUniConnection &connection)
    {
        TUniQuery query(&connection);
        query.SetSQL(QStringLiteral("select 'alive'"));
        query.Open();
        return query.Fields(0).AsString();
    }
    // Must run before a logon through the tunnel, so that the server's key is already known. A
    // failed assertion here only leaves this helper; the calling test goes on and then fails at
    // its logon.
    static void TrustSshServer(const testenv::SshServer &ssh)
    {
        QFile file(ssh.hostKeyFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The key file holds the key type, the key and perhaps a comment, separated by blanks.
        // simplified() also drops the final line break, which would otherwise stick to the last
        // part.
        const QStringList parts = QString::fromUtf8(file.readAll()).simplified().split(u' ');
        ASSERT_GE(parts.size(), 2);
        // The known-hosts store of this test program's temporary application-data folder.
        TSSHKnownHosts().Store(ssh.host, ssh.port, {parts[0], parts[1]});
    }

    QTemporaryDir FDir;
};

TEST_F(DBLogonTest, LogonBySessionFileSectionIsNotRemembered)
{
    REQUIRE_MARIADB(db);
    TDBObjectFactory factory(QStringLiteral("Mysql"));
    // The reference points to an object obtained from the factory, so the factory must stay in
    // scope as long as the logon is used.
    TDBLogon &logon = *factory.GetLogon();
    EXPECT_EQ(factory.GetConnection()->ProviderName(), QStringLiteral("MySQL"));
    ASSERT_TRUE(logon.LogonByIni(SessionFile(db, db.password), QStringLiteral("TargetDB")));
    EXPECT_TRUE(logon.IsConnected());
    EXPECT_EQ(Now(*factory.GetConnection()), QStringLiteral("alive"));
    // The title is user@host:port:database. For user ann on db1, port 3307, database shop, the
    // pattern gives "ann@db1:3307:shop".
    EXPECT_EQ(logon.GetConnectionTitle(), QStringLiteral("%1@%2:%3:%4").arg(db.user, db.host).arg(db.port).arg(db.database));
    EXPECT_FALSE(RegKeyExists(ListKey)) << "logons by session file are not remembered";
    logon.Logoff();
    EXPECT_FALSE(logon.IsConnected());
}

TEST_F(DBLogonTest, LogonBySessionFileThroughTheTunnel)
{
    REQUIRE_MARIADB(db);
    REQUIRE_SSH(ssh);
    TrustSshServer(ssh);
    TDBObjectFactory factory(QStringLiteral("Mysql"));
    TDBLogon &logon = *factory.GetLogon();
    ASSERT_TRUE(logon.LogonByIni(SessionFile(db, db.password, ssh), QStringLiteral("TargetDB")));
    EXPECT_TRUE(logon.Tunnel()->ChannelConnected());
    EXPECT_EQ(factory.GetConnection()->Server(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(factory.GetConnection()->Port(), logon.Tunnel()->LocalPort);
    EXPECT_EQ(Now(*factory.GetConnection()), QStringLiteral("alive"));
    // The title names the SSH host in place of the database host, but keeps the database's own
    // port, not the local one.
    EXPECT_EQ(logon.GetConnectionTitle(), QStringLiteral("SSH %1@%2:%3:%4").arg(db.user, ssh.host).arg(db.port).arg(db.database));

    // The SSH session and the database session both break: the check reopens the tunnel first.
    TUniConnection killer;
    // This connection goes to the server directly, not through the tunnel, so it does not depend
    // on the one being broken.
    testdb::ConfigureConnection(killer, db);
    killer.Connect();
    killer.ExecSQL(QStringLiteral("KILL %1").arg(factory.GetConnection()->ThreadId()));
    logon.Tunnel()->Disconnect();
    EXPECT_TRUE(logon.CheckConnection());
    EXPECT_TRUE(logon.Tunnel()->ChannelConnected());
    EXPECT_EQ(Now(*factory.GetConnection()), QStringLiteral("alive"));
    logon.Logoff();
    EXPECT_FALSE(logon.Tunnel()->ChannelConnected());
}

TEST_F(DBLogonTest, LogonFailuresNameThePathAndTheCause)
{
    REQUIRE_MARIADB(db);
    TDBObjectFactory factory(QStringLiteral("Mysql"));
    TDBLogon &logon = *factory.GetLogon();

    // Port 1 on the local machine is expected to have no listener, so the attempt ends at the SSH
    // step before any MySQL logon.
    testenv::SshServer nowhere{QStringLiteral("127.0.0.1"), 1, QStringLiteral("u"), QStringLiteral("p"), QString()};
    try {
        logon.LogonByIni(SessionFile(db, db.password, nowhere), QStringLiteral("TargetDB"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Can not via ini login database %1").arg(db.database))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral(". At SSH connect: "))) << e.what();
    }
    try {
        logon.LogonByIni(SessionFile(db, QStringLiteral("wrong")), QStringLiteral("TargetDB"));
        FAIL();
    } catch (const Exception &e) {
        // The server's words follow the prefix directly, with no SSH step between them: the file
        // was rewritten without a tunnel, and the failed tunnel before it left no trace in the
        // logon.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Can not via ini login database %1. Access denied").arg(db.database))) << e.what();
    }
    // The names are mixed on purpose, some with the mysql_ prefix and some without. The successful
    // logon further down, with only the password replaced, shows that both spellings are
    // understood.
    const QStringList params = {QStringLiteral("mysql_server=%1").arg(db.host), QStringLiteral("mysql_port=%1").arg(db.port),
                                QStringLiteral("mysql_username=%1").arg(db.user), QStringLiteral("password=wrong"),
                                QStringLiteral("database=%1").arg(db.database)};
    try {
        logon.LogonByCmdParams(params);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Can not via cmd login database %1. Access denied").arg(db.database))) << e.what();
    }
    QStringList good = params;
    // Index 3 is the password entry, so the order of the list above matters here.
    good[3] = QStringLiteral("password=%1").arg(db.password);
    EXPECT_TRUE(logon.LogonByCmdParams(good));
    EXPECT_FALSE(logon.Tunnel()->ChannelConnected());
}

TEST_F(DBLogonTest, CheckConnectionReopensOnceAndReportsAFailure)
{
    REQUIRE_MARIADB(db);
    TDBObjectFactory factory(QStringLiteral("Mysql"));
    TDBLogon &logon = *factory.GetLogon();
    ASSERT_TRUE(logon.LogonByIni(SessionFile(db, db.password), QStringLiteral("TargetDB")));
    EXPECT_TRUE(logon.CheckConnection());

    TUniConnection killer;
    testdb::ConfigureConnection(killer, db);
    killer.Connect();
    // The id is kept because the server gives a new session another one. A different id after the
    // check proves that the connection was opened again and did not merely survive.
    const unsigned long killed = factory.GetConnection()->ThreadId();
    killer.ExecSQL(QStringLiteral("KILL %1").arg(killed));
    EXPECT_TRUE(logon.CheckConnection());
    EXPECT_NE(factory.GetConnection()->ThreadId(), killed);
    EXPECT_EQ(Now(*factory.GetConnection()), QStringLiteral("alive"));

    QStringList shown;
    logon.SetMessageHandler([&](const QString &message) { shown << message; });
    killer.ExecSQL(QStringLiteral("KILL %1").arg(factory.GetConnection()->ThreadId()));
    // The session is already killed at this point, so the check has to log on again, and the
    // changed password makes that attempt fail. The single entry in `shown` means one report for
    // the failure, not one for each try.
    factory.GetConnection()->SetPassword(QStringLiteral("changed meanwhile"));
    EXPECT_FALSE(logon.CheckConnection());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Access denied"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("\nServer: %1, port %2").arg(db.host).arg(db.port))) << shown[0].toStdString();
}

TEST_F(DBLogonTest, DialogLogonIsMadeOnDemandAndRemembersSuccessOnly)
{
    REQUIRE_MARIADB(db);
    TDBObjectFactory factory(QStringLiteral("Mysql"));
    TDBLogon &logon = *factory.GetLogon();
    // Registration holds for the whole process, so a real form may already be there. The error for
    // a missing class can be tested only when it is not.
    if (!TRttiUtil::IsRegistered(QStringLiteral("UMysqlLogonForm.TMysqlLogonForm"))) {
        try {
            logon.LogonByDialog();
            FAIL() << "a logon form appeared without the window library";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Can not find class type: UMysqlLogonForm.TMysqlLogonForm"));
        }
    }
    // These are static because the creator function below captures nothing and stays registered
    // after this test has returned. It reads them at the moment a form is made.
    static QString password;
    static testenv::MariaDbServer server;
    server = db;
    password = QStringLiteral("wrong");
    // The class is registered under unit name and class name, "UMysqlLogonForm.TMysqlLogonForm",
    // the same name the error above complains about; the C++ namespace is not part of it.
    TRttiUtil::RegisterComponentType<testform::TMysqlLogonForm>(
        [](QObject *owner) -> QObject * {
            // The owner becomes the Qt parent and deletes the form, so the raw pointer needs no
            // other keeper.
            auto *form = new testform::TMysqlLogonForm(owner);
            form->Typed.Username = server.user;
            form->Typed.Password = password;
            form->Typed.Server = server.host;
            form->Typed.Port = QString::number(server.port);
            form->Typed.Database = server.database;
            return form;
        },
        QStringLiteral("UMysqlLogonForm"));

    EXPECT_FALSE(logon.LogonByDialog());
    EXPECT_FALSE(RegKeyExists(ListKey)) << "a failed logon leaves nothing behind";

    // The form copies the password when it is created, so changing the variable does not alter a
    // form that already exists. A second factory brings a new logon and with it a form that has
    // the right password.
    TDBObjectFactory second(QStringLiteral("Mysql"));
    password = db.password;
    EXPECT_TRUE(second.GetLogon()->LogonByDialog());
    const QString title = QStringLiteral("%1@%2:%3:%4").arg(db.user, db.host).arg(db.port).arg(db.database);
    EXPECT_TRUE(RegKeyExists(ListKey + u'\\' + title));
    EXPECT_EQ(RegReadString(ListKey, QStringLiteral("LastServer")), title);
    EXPECT_EQ(RegReadString(ListKey + u'\\' + title, QStringLiteral("Password")), QString()) << "not asked to save it";
}

TEST(DBObjectFactoryNames, UniqueNamesAndChoices)
{
    struct Case {
        const char *name;
        int maxLength;
        int digits;
        const char *expected;
    };
    // With 4 places for the suffix, 26 of the 30 characters remain for the name. A short name
    // simply gets "_001", even if it ends in a number already. A name too long for that is cut to
    // 26 characters, and if what is cut off is itself a counter, it goes up from 001 to 002;
    // "_0x9" is no counter and starts again at 001. The last name keeps an underscore as its 26th
    // character, hence the double one.
    for (const Case &c : {Case{"total", 30, 4, "total_001"}, Case{"total_001", 30, 4, "total_001_001"},
                          Case{"p_customer_name_and_address_x", 30, 4, "p_customer_name_and_addres_001"},
                          Case{"p_customer_name_and_addres_001", 30, 4, "p_customer_name_and_addres_002"},
                          Case{"p_customer_name_and_addres_0x9", 30, 4, "p_customer_name_and_addres_001"},
                          Case{"a_very_long_field_name_of_forty_chars_xx", 30, 4, "a_very_long_field_name_of__001"}}) {
        EXPECT_EQ(MakeUniqueName(QLatin1String(c.name), c.maxLength, c.digits), QLatin1String(c.expected)) << c.name;
    }
    // A schema of the user's own goes before the system schemas, wherever it stands in the list.
    // With system schemas only, the first one is taken, and an empty list gives an empty name.
    EXPECT_EQ(TDBLogonForm::ChooseDefaultSchema({"information_schema", "mysql", "shop", "sys"}), QStringLiteral("shop"));
    EXPECT_EQ(TDBLogonForm::ChooseDefaultSchema({"information_schema", "mysql"}), QStringLiteral("information_schema"));
    EXPECT_EQ(TDBLogonForm::ChooseDefaultSchema({}), QString());
    EXPECT_EQ(TDBLogonForm::ChooseRecentLogon({"a", "b"}, QStringLiteral("b")), QStringLiteral("b"));
    // A remembered logon that is no longer in the list gives way to the first entry.
    EXPECT_EQ(TDBLogonForm::ChooseRecentLogon({"a", "b"}, QStringLiteral("gone")), QStringLiteral("a"));

    // The form must be declared before its child. The button is then destroyed first and detaches
    // itself, so the form never tries to delete an object on the stack.
    QObject form;
    form.setObjectName(QStringLiteral("MysqlLogonForm"));
    QObject button(&form);
    button.setObjectName(QStringLiteral("btnConnect"));
    EXPECT_EQ(FindComponentOrRaise(form, QStringLiteral("btnConnect")), &button);
    EXPECT_EQ(FindComponentOrNil(form, QStringLiteral("btnConnectX")), nullptr);
    try {
        FindComponentOrRaise(form, QStringLiteral("btnConnectX"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Can not find 'btnConnectX' in 'MysqlLogonForm'"));
    }
}

TEST_F(DBLogonTest, SqlExecutorStopsAtTheFailingStatement)
{
    REQUIRE_MARIADB(db);
    testdb::TScratchDatabase scratch(db);
    TUniConnection connection;
    testdb::ConfigureConnection(connection, db, scratch.Name());
    connection.Connect();
    TUniSqlExecutor executor(&connection);
    EXPECT_TRUE(executor.Execute(QStringLiteral("create table t (a int); insert into t values (1);")));
    try {
        // The second statement has two values for a table of one column and fails. The table
        // afterwards holds 1 from the earlier call and 2 from before the failure: what ran is
        // kept, and 3 is never inserted.
        executor.Execute(QStringLiteral("insert into t values (2);\ninsert into t values ('x', 'y');\ninsert into t values (3);"));
        FAIL();
    } catch (const Exception &e) {
        // The message begins with the failing statement alone, without its semicolon, followed by
        // a CRLF.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("insert into t values ('x', 'y')\r\n"))) << e.what();
    }
    TUniQuery query(&connection);
    query.SetSQL(QStringLiteral("select group_concat(a order by a) from t"));
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString(), QStringLiteral("1,2"));
}

}  // namespace

namespace {

// The plain message of a failed dialog logon: what happened, the server's own words, and what the
// user should check, chosen by the kind of failure.
TEST(DBLogonFormFailureText, SaysWhatHappenedAndWhatToCheck)
{
    // Raise throws the failure instead of holding it, so the text is made from a caught
    // std::exception whose real type is still there to be examined. Empty strings in Lines stand
    // for blank lines of the message.
    struct TCase {
        const char *What;
        std::function<void()> Raise;
        bool ThroughSSH;
        QStringList Lines;
    };
    const QString server = QStringLiteral("db.example.org");
    // ThroughSSH alone does not blame the tunnel: a database error means that the server was
    // reached, so code 1045 keeps its advice about user and password, while a plain Exception is
    // taken as a tunnel failure. Codes 2002 and 2005 share one text. Code 1040 matches no known
    // kind and gets three lines, without advice.
    const TCase cases[] = {
        {"a refused password", [] { throw EDatabaseError(QString(), QStringLiteral("Access denied for user 'ann'@'10.0.0.2' (using password: YES)"), 1045); },
         false,
         {QStringLiteral("The MySQL server at db.example.org:3307 refused the logon."), QString(),
          QStringLiteral("Access denied for user 'ann'@'10.0.0.2' (using password: YES)"), QString(),
          QStringLiteral("Check the user name and the password.")}},
        {"no server at the port", [] { throw EDatabaseError(QString(), QStringLiteral("Can't connect to server on 'db.example.org' (111)"), 2002); },
         false,
         {QStringLiteral("No MySQL server answered at db.example.org:3307."), QString(),
          QStringLiteral("Can't connect to server on 'db.example.org' (111)"), QString(),
          QStringLiteral("Check that a MySQL server runs at db.example.org:3307, and the host address and the port.")}},
        {"an unknown host", [] { throw EDatabaseError(QString(), QStringLiteral("Unknown server host 'db.example.org'"), 2005); },
         false,
         {QStringLiteral("No MySQL server answered at db.example.org:3307."), QString(),
          QStringLiteral("Unknown server host 'db.example.org'"), QString(),
          QStringLiteral("Check that a MySQL server runs at db.example.org:3307, and the host address and the port.")}},
        {"an unknown database", [] { throw EDatabaseError(QString(), QStringLiteral("Unknown database 'shop'"), 1049); },
         false,
         {QStringLiteral("The MySQL server at db.example.org:3307 accepted the logon but not the database."), QString(),
          QStringLiteral("Unknown database 'shop'"), QString(),
          QStringLiteral("Check the database name, or leave it empty to choose one from the list.")}},
        {"a tunnel that failed", [] { throw Exception(QStringLiteral("SSH authentication failed for user bob at gw:22: denied")); },
         true,
         {QStringLiteral("The SSH tunnel could not be opened."), QString(),
          QStringLiteral("SSH authentication failed for user bob at gw:22: denied"), QString(),
          QStringLiteral("Check the SSH host address, port, user name and password on the SSH tab.")}},
        {"a refusal seen through the tunnel", [] { throw EDatabaseError(QString(), QStringLiteral("Access denied"), 1045); },
         true,
         {QStringLiteral("The MySQL server at db.example.org:3307 (as the SSH server sees it) refused the logon."), QString(),
          QStringLiteral("Access denied"), QString(), QStringLiteral("Check the user name and the password.")}},
        {"anything else", [] { throw EDatabaseError(QString(), QStringLiteral("Too many connections"), 1040); },
         false,
         {QStringLiteral("Cannot connect to the MySQL server at db.example.org:3307."), QString(), QStringLiteral("Too many connections")}},
    };
    for (const TCase &c : cases) {
        try {
            c.Raise();
        } catch (const std::exception &e) {
            // split() keeps empty parts by default, so the blank lines between the paragraphs are
            // compared too.
            EXPECT_EQ(TDBLogonForm::ConnectFailureText(e, server, 3307, c.ThroughSSH).split(QLatin1Char('\n')), c.Lines) << c.What;
        }
    }
    // A host of blanks counts as empty. Code 2003 belongs to the same kind as 2002 and 2005 above.
    EXPECT_TRUE(TDBLogonForm::ConnectFailureText(EDatabaseError(QString(), QStringLiteral("x"), 2003), QStringLiteral(" "), 3306, false)
                    .startsWith(QStringLiteral("No MySQL server answered at localhost:3306.")))
        << "an empty host is the client library's localhost";
}

}  // namespace
