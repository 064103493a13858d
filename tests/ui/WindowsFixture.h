#pragma once
// A logged-on destination database of its own for the tests of the main window, the database
// tree and the SQL window: a fresh schema per test, dropped afterwards, and the dialogs answered
// by the test instead of shown.
#include "support/TestEnv.h"

#include "mysql/UDBObjectFactory.h"
#include "mysql/UMysqlDBClassInit.h"
#include "mysql/db/UUniConnection.h"
#include "ui/UUserPrompts.h"
#include "ui/UWindowClassInit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace wintest {

// Selects the item and reports it as a user's choice.
inline void Choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

inline void ConfigureTestConnection(TUniConnection &connection, const testenv::MariaDbServer &server,
                                    const QString &database)
{
    connection.SetProviderName(QStringLiteral("MySQL"));
    connection.SetServer(server.host);
    connection.SetPort(server.port);
    connection.SetUsername(server.user);
    connection.SetPassword(server.password);
    connection.SetDatabase(database);
}

// What the dialogs were asked, and the answers the test gives.
struct TPromptRecorder {
    QStringList Messages;
    QStringList Errors;
    QStringList Questions;
    bool ConfirmAnswer = true;
    QStringList AskedTexts;
    QString TextAnswer;
    QString FileAnswer;
    QStringList SaveQuestions;
    TSaveAnswer SaveAnswer = TSaveAnswer::Discard;
    std::function<int(QDialog &)> OnDialog;  // null: the dialog is rejected at once

    void Install()
    {
        TUserPrompts::ShowMessage = [this](QWidget *, const QString &text) { Messages << text; };
        TUserPrompts::ShowError = [this](QWidget *, const QString &caption, const QString &text) {
            Errors << caption + QStringLiteral(": ") + text;
        };
        TUserPrompts::Confirm = [this](QWidget *, const QString &text) {
            Questions << text;
            return ConfirmAnswer;
        };
        TUserPrompts::AskSaveChanges = [this](QWidget *, const QString &text) {
            SaveQuestions << text;
            return SaveAnswer;
        };
        TUserPrompts::AskText = [this](QWidget *, const QString &, const QString &prompt) {
            AskedTexts << prompt;
            return TextAnswer;
        };
        TUserPrompts::OpenFileName = [this](QWidget *, const TFileDialogSetup &) { return FileAnswer; };
        TUserPrompts::SaveFileName = [this](QWidget *, const TFileDialogSetup &) { return FileAnswer; };
        TUserPrompts::ExecDialog = [this](QDialog &dialog) { return OnDialog ? OnDialog(dialog) : 0; };
    }
};

class TDatabaseWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Prompts.Install();
        REQUIRE_MARIADB_IN(Server);
        RegisterMysqlDBClasses();
        RegisterWindowClasses();
        Schema = QStringLiteral("rondelo_win_%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
        Admin = std::make_unique<TUniConnection>();
        ConfigureTestConnection(*Admin, *Server, QString());
        Admin->Connect();
        Admin->ExecSQL(QStringLiteral("create database `%1`").arg(Schema));
        Factory = std::make_unique<TDBObjectFactory>(QStringLiteral("Mysql"));
    }

    void TearDown() override
    {
        Factory.reset();
        if (Admin && Admin->Connected()) Admin->ExecSQL(QStringLiteral("drop database if exists `%1`").arg(Schema));
        TUserPrompts::RestoreDefaults();
    }

    // Runs statements in the test's schema.
    void Exec(const QStringList &statements)
    {
        for (const QString &sql : statements) Admin->ExecSQL(sql);
    }
    QString Qualified(const QString &name) const { return QStringLiteral("`%1`.`%2`").arg(Schema, name); }

    // Fills the logon form's MySQL page with the test server's logon and this test's schema.
    void FillLogonForm(QDialog &form)
    {
        form.findChild<QLineEdit *>(QStringLiteral("edServer"))->setText(Server->host);
        form.findChild<QSpinBox *>(QStringLiteral("edPort"))->setValue(Server->port);
        form.findChild<QLineEdit *>(QStringLiteral("edUsername"))->setText(Server->user);
        form.findChild<QLineEdit *>(QStringLiteral("edPassword"))->setText(Server->password);
        form.findChild<QComboBox *>(QStringLiteral("cbbDatabase"))->setEditText(Schema);
    }

    // Connects the factory's connection directly, as a successful logon does.
    void ConnectFactory()
    {
        ConfigureTestConnection(*Factory->GetConnection(), *Server, Schema);
        Factory->GetConnection()->Connect();
    }

    std::optional<testenv::MariaDbServer> Server;
    QString Schema;
    std::unique_ptr<TUniConnection> Admin;
    std::unique_ptr<TDBObjectFactory> Factory;
    TPromptRecorder Prompts;
};

} // namespace wintest
