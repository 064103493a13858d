/*
 * Drives the import wizard from a gtest fixture against a live database. Setup registers the
 * classes, opens one connection for the factories and a second one for the test itself, and
 * publishes the factories through global pointers the fixture keeps owning. A test then creates
 * tables, writes a workbook, opens the wizard and reads the stored rows back over the second
 * connection. Teardown destroys the wizard before it clears the globals, then drops the recorded
 * tables.
 */
#pragma once
// A one-workbook wizard over the real session factory, the real spreadsheet reader and the MariaDB
// test server: a workbook written by openpyxl, uniquely named tables dropped at the end.
#include "UiTestSupport.h"

#include "frame/UConvertApp.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDBConvertApp.h"
#include "frame/UFenmarqSessionObjectFactory.h"
#include "mysql/UDBConvertObjectFactory.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UMysqlConvertClassInit.h"
#include "mysql/UMysqlDBClassInit.h"
#include "mysql/UMysqlTableClasses.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniQuery.h"
#include "spreadsheet/USpreadsheetClasses.h"
#include "mysql/db/TestDatabase.h"
#include "support/TestEnv.h"
#include "ui/UConvertSessionExecuteController.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UConvertWizard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <memory>

namespace uitest {

inline QString UniqueName(const QString &stem)
{
    // Stem "orders" in process 4242 with random number 17 gives "orders4242_17"; the random part
    // runs from 0 to 99999.
    return QStringLiteral("%1%2_%3")
        .arg(stem)
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->bounded(100000));
}

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_MARIADB_IN(Server);
        RegisterSpreadsheetClasses();
        RegisterMysqlDBClasses();
        RegisterMysqlConvertClasses();
        InitMysqlTableClasses();
        RegisterWizardClasses();
        SessionFactory = std::make_unique<TFenmarqSessionObjectFactory>();
        GSessionObjectFactory = SessionFactory.get();
        DBFactory = std::make_unique<TDBObjectFactory>(QStringLiteral("Mysql"));
        Configure(*DBFactory->GetConnection());
        DBFactory->GetConnection()->Connect();
        ConvertFactory = std::make_unique<TDBConvertObjectFactory>();
        ConvertFactory->SetConnection(DBFactory->GetConnection());
        GDestDBObjectFactory = DBFactory.get();
        GDestConvertObjectFactory = ConvertFactory.get();
        // The connection was opened directly above, so the logon check is answered with yes.
        TConvertSessionExecuteController::LogonChecker = [] { return true; };
        Admin = std::make_unique<TUniConnection>();
        // Configure sets no provider, so a connection made by hand names its own.
        Admin->SetProviderName(QStringLiteral("MySQL"));
        Configure(*Admin);
        Admin->Connect();
    }

    void TearDown() override
    {
        // The wizard goes first, while the factories and the globals pointing to them are still in
        // place.
        Wizard.reset();
        TConvertSessionExecuteController::LogonChecker = nullptr;
        GDestDBObjectFactory = nullptr;
        GDestConvertObjectFactory = nullptr;
        GSessionObjectFactory = nullptr;
        // Admin is made last in SetUp, so it is null when SetUp ended early; no table can have
        // been created then.
        if (!Admin)
            return;
        for (const QString &table : Tables) {
            try {
                // A drop that throws must not keep the remaining tables from being dropped.
                Admin->ExecSQL(QStringLiteral("drop table if exists `%1`").arg(table));
            } catch (const Exception &) {
            }
        }
    }

    // Reads Server unchecked, so it may be called only once SetUp has filled it.
    void Configure(TUniConnection &connection)
    {
        connection.SetServer(Server->host);
        connection.SetPort(Server->port);
        connection.SetUsername(Server->user);
        connection.SetPassword(Server->password);
        connection.SetDatabase(Server->database);
    }

    QString CreateTable(const QString &name, const QString &definition)
    {
        Admin->ExecSQL(QStringLiteral("create table `%1` %2").arg(name, definition));
        // Recorded only after the create went through, so a statement that throws leaves no name
        // to drop.
        Tables << name;
        return name;
    }

    QStringList Rows(const QString &sql) { return testdb::QueryRows(*Admin, sql); }

    // Writes a workbook with openpyxl: the script gets `path` and fills `wb`.
    QString WriteWorkbook(const QString &name, const QString &body)
    {
        const QString path = Dir.filePath(name);
        // The arg call applies to the last literal alone, so percent signs in the body stay as
        // they are.
        const QString script = QStringLiteral("import openpyxl\nwb = openpyxl.Workbook()\n") + body +
                               QStringLiteral("\nwb.save(%1)\n").arg(PythonText(path));
        QProcess python;
        python.start(testenv::systemPython(), {QStringLiteral("-c"), script});
        python.waitForFinished(30000);
        // A failing script marks the test as failed, yet the path is still returned.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return path;
    }

    static QString PythonText(const QString &text)
    {
        // Doubles backslashes on a copy, so C:\new becomes 'C:\\new' and Python reads no line
        // break in it.
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\")) + QLatin1Char('\'');
    }

    void NewWizard()
    {
        Wizard = std::make_unique<T1To1Wizard>(TConvertTypeOptions::CreateFromConvertType(QStringLiteral("ExcelToTable")));
        Wizard->ShowFirstPage();
    }

    template <class T>
    T *Find(QWidget *page, const char *name)
    {
        T *control = page->findChild<T *>(QString::fromLatin1(name));
        // The test continues after a miss, so callers can receive null.
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    std::optional<testenv::MariaDbServer> Server;
    // Members are destroyed in reverse order, so ConvertFactory goes before DBFactory, whose
    // connection it was given.
    std::unique_ptr<TFenmarqSessionObjectFactory> SessionFactory;
    std::unique_ptr<TDBObjectFactory> DBFactory;
    std::unique_ptr<TDBConvertObjectFactory> ConvertFactory;
    std::unique_ptr<TUniConnection> Admin;
    std::unique_ptr<T1To1Wizard> Wizard;
    QStringList Tables;
    // Deleted with the fixture, so workbook paths hold only during the test.
    QTemporaryDir Dir;
    TMessageCatcher Catcher;
};

}  // namespace uitest
