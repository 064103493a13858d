// The SQL window driven from the keyboard as a user drives it: what F5 and F8 send is what the
// editor shows selected at that moment, or the whole text when nothing is selected. The text that
// reached the server is read back from the server's general log, so the test has a server of its
// own (the log is a setting of the whole server).
#include "UiTestSupport.h"
#include "WindowsFixture.h"
#include "mysql/db/UUniQuery.h"
#include "support/ThrowawayMariaDb.h"
#include "ui/UQueryGridModel.h"
#include "ui/USqlForm.h"

#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace {

// Keys pressed in the editor before the run key: a chord (key and modifiers) or typed text.
struct TKeyStep {
    Qt::Key Key = Qt::Key_unknown;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    QString Typed;
};

TKeyStep Chord(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {key, modifiers, {}}; }
TKeyStep Type(const QString &text) { return {Qt::Key_unknown, Qt::NoModifier, text}; }

struct TRunCase {
    const char *What;
    QString StartText;
    std::vector<TKeyStep> Keys;
    Qt::Key RunKey;
    QString Sent;  // the last statement the server received from the window
};

class SqlWindowKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RONDELO_REQUIRE_OWN_MARIADB(Db)
        Prompts.Install();
        RegisterMysqlDBClasses();
        Admin = std::make_unique<TUniConnection>();
        wintest::ConfigureTestConnection(*Admin, Db.Server(), Db.Server().database);
        Admin->Connect();
        Admin->ExecSQL(QStringLiteral("create table orders (id int primary key, name varchar(20))"));
        Admin->ExecSQL(QStringLiteral("insert into orders values (1, 'one'), (2, 'two'), (3, 'three')"));
        Admin->ExecSQL(QStringLiteral("set global log_output = 'TABLE'"));
        Admin->ExecSQL(QStringLiteral("set global general_log = 1"));
        Factory = std::make_unique<TDBObjectFactory>(QStringLiteral("Mysql"));
        wintest::ConfigureTestConnection(*Factory->GetConnection(), Db.Server(), Db.Server().database);
        Factory->GetConnection()->Connect();
        Form = std::make_unique<TSqlForm>();
        Form->SetFactory(Factory.get());
        Form->resize(800, 600);
        Form->show();
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    void TearDown() override
    {
        Form.reset();
        Factory.reset();
        TUserPrompts::RestoreDefaults();
    }

    // The statements the window's connection sent since the log was last emptied, oldest first.
    QStringList SentTexts()
    {
        TUniQuery query(Admin.get());
        query.SetSQL(QStringLiteral("select convert(argument using utf8mb4) from mysql.general_log "
                                    "where thread_id = %1 and command_type = 'Query' order by event_time")
                         .arg(Factory->GetConnection()->ThreadId()));
        query.Open();
        QStringList texts;
        for (query.First(); !query.Eof(); query.Next()) texts << query.Fields(0).AsString();
        return texts;
    }

    void Press(const std::vector<TKeyStep> &keys, Qt::Key runKey)
    {
        QsciScintilla *editor = Form->Editor();
        editor->setFocus();
        for (const TKeyStep &step : keys) {
            if (step.Typed.isEmpty())
                QTest::keyClick(editor, step.Key, step.Modifiers);
            else
                QTest::keyClicks(editor, step.Typed);
        }
        QTest::keyClick(editor, runKey);
    }

    testenv::TThrowawayMariaDb Db;
    wintest::TPromptRecorder Prompts;
    std::unique_ptr<TUniConnection> Admin;
    std::unique_ptr<TDBObjectFactory> Factory;
    std::unique_ptr<TSqlForm> Form;
};

TEST_F(SqlWindowKeysTest, TheServerReceivesWhatTheEditorShowsSelectedOrElseTheWholeText)
{
    const QString deleteAll = QStringLiteral("delete from orders");
    const TRunCase cases[] = {
        {"select all, then typing replaces the selection", deleteAll,
         {Chord(Qt::Key_A, Qt::ControlModifier), Type(QStringLiteral("select name from orders where id = 2"))},
         Qt::Key_F5, QStringLiteral("select name from orders where id = 2")},
        {"typing over a part of the text", QStringLiteral("select id from orders where id = 9"),
         {Chord(Qt::Key_End), Chord(Qt::Key_Left, Qt::ShiftModifier), Type(QStringLiteral("3"))},
         Qt::Key_F8, QStringLiteral("select id from orders where id = 3")},
        {"the last line selected with the keyboard", deleteAll + QStringLiteral(";\nselect id from orders"),
         {Chord(Qt::Key_End, Qt::ControlModifier), Chord(Qt::Key_Home, Qt::ShiftModifier)},
         Qt::Key_F5, QStringLiteral("select id from orders")},
        {"a selection given up by moving the cursor", QStringLiteral("select id from orders where id < 3"),
         {Chord(Qt::Key_A, Qt::ControlModifier), Chord(Qt::Key_Right)},
         Qt::Key_F8, QStringLiteral("select id from orders where id < 3")},
    };
    for (const TRunCase &runCase : cases) {
        SCOPED_TRACE(runCase.What);
        Form->SetSqlText(runCase.StartText);
        Admin->ExecSQL(QStringLiteral("truncate table mysql.general_log"));
        Press(runCase.Keys, runCase.RunKey);
        // The window's own statements (the connection check) name no table of the user's.
        QStringList fromEditor;
        for (const QString &text : SentTexts())
            if (text.contains(QStringLiteral("orders"))) fromEditor << text;
        EXPECT_EQ(fromEditor, QStringList{runCase.Sent});
        EXPECT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    }
    TUniQuery count(Admin.get());
    count.SetSQL(QStringLiteral("select count(*) from orders"));
    count.Open();
    EXPECT_EQ(count.Fields(0).AsString(), QStringLiteral("3"));
}

TEST_F(SqlWindowKeysTest, AfterAFailingStatementTheNextTypedSelectShowsRows)
{
    Press({Type(QStringLiteral("insert into no_such_table values (1)"))}, Qt::Key_F5);
    EXPECT_TRUE(Form->InfoIsError());
    EXPECT_TRUE(Form->InfoText().contains(QStringLiteral("no_such_table"))) << Form->InfoText().toStdString();

    Press({Chord(Qt::Key_A, Qt::ControlModifier), Type(QStringLiteral("select id, name from orders order by id"))},
          Qt::Key_F5);
    ASSERT_TRUE(Form->GridShown()) << Form->InfoText().toStdString();
    EXPECT_EQ(Form->GridModel().rowCount(), 3);
    EXPECT_EQ(Form->GridModel().Text(2, 1), QStringLiteral("three"));
    EXPECT_TRUE(Form->StatusText().startsWith(QStringLiteral("3 record(s)  "))) << Form->StatusText().toStdString();
}

}  // namespace
