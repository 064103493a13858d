#pragma once
// The application object with the database side: the source and destination database object
// factories, the two convert object factories, and the command-line run over them.
//
// The database classes live in the database library, above this one. That library supplies them
// through a TDBAppServices object, installed once before the application object is made:
//   TDBConvertApp::SetDBAppServices(std::make_unique<TMysqlAppServices>());
// Without it no database factory exists and a command-line run fails with a logged error.
#include "frame/UConvertApp.h"

#include <QString>
#include <QStringList>
#include <memory>

class TDBObjectFactory;
class TDBConvertObjectFactory;

// Everything the command-line processor is handed (none of it owned by the processor).
struct TDBCmdLineContext {
    QStringList Arguments;  // the process's arguments after the program's path, as received
    TDBObjectFactory *SourceDBObjectFactory = nullptr;
    TDBObjectFactory *DestDBObjectFactory = nullptr;
    TDBConvertObjectFactory *SourceConvertObjectFactory = nullptr;
    TDBConvertObjectFactory *DestConvertObjectFactory = nullptr;
    TConvertSessionObjectFactory *SessionObjectFactory = nullptr;
};

// What the database library does for the application object.
class TDBAppServices {
public:
    virtual ~TDBAppServices() = default;
    // A database object factory for the database kind ("Mysql"), and its release.
    virtual TDBObjectFactory *NewDBObjectFactory(const QString &dbKindName) = 0;
    virtual void FreeDBObjectFactory(TDBObjectFactory *factory) = 0;
    // A convert object factory, given the connection of dbFactory when that is not null.
    virtual TDBConvertObjectFactory *NewDBConvertObjectFactory(TDBObjectFactory *dbFactory) = 0;
    virtual void FreeDBConvertObjectFactory(TDBConvertObjectFactory *factory) = 0;
    // The logon option of the factory's logon driver.
    virtual TDBLogonOption *GetLogonOption(TDBObjectFactory *factory) = 0;
    // The server's version text when the factory's connection is connected, else empty.
    virtual QString GetConnectedServerVersion(TDBObjectFactory *factory) = 0;
    // Runs the command-line processor over the context; its result is the process's exit code.
    virtual TCmdLineResult RunCommandLine(const TDBCmdLineContext &context) = 0;

    // What the batch file needs of a logon option: its check (false with errorText set), its
    // kind name, its command-line arguments text, and its section in a session file.
    virtual bool ValidateLogonOption(TDBLogonOption *option, QString &errorText) = 0;
    virtual QString GetLogonTypeName(TDBLogonOption *option) = 0;
    virtual QString GetLogonCmdParamsText(TDBLogonOption *option) = 0;
    virtual void SaveLogonToSessionFile(TDBLogonOption *option, const QString &sessionFile, const QString &section) = 0;
};

class TDBConvertApp : public TConvertApp {
public:
    ~TDBConvertApp() override;

    // Raises "TDBConvertApp not create." before the application object exists.
    static TDBConvertApp *GetApp();

    // Installs the database library's services; call before the application object is made.
    static void SetDBAppServices(std::unique_ptr<TDBAppServices> services);
    static TDBAppServices *GetDBAppServices();

    TCmdLineResult RunCommandLine() override;
    QString GetSystemInfo() override;
    void InitDBFactories() override;
    void FreeDBFactories() override;
    TDBLogonOption *GetSourceLogonOption() override;
    TDBLogonOption *GetDestLogonOption() override;

    virtual void InitSourceDBName();
    virtual void InitDestDBName();
    virtual bool IsSameDB() const { return false; }

    // "DB Type: <kind>\r\nVersion: <server version>" while connected, else empty.
    QString GetSourceDBInfo();
    QString GetDestDBInfo();

    const QString &GetSourceDBName() const { return FSourceDBName; }
    const QString &GetDestDBName() const { return FDestDBName; }
    TDBObjectFactory *GetSourceDBObjectFactory() const { return FSourceDBObjectFactory; }
    TDBObjectFactory *GetDestDBObjectFactory() const { return FDestDBObjectFactory; }
    TDBConvertObjectFactory *GetSourceConvertObjectFactory() const { return FSourceConvertObjectFactory; }
    TDBConvertObjectFactory *GetDestConvertObjectFactory() const { return FDestConvertObjectFactory; }

protected:
    using TConvertApp::TConvertApp;

    QString FSourceDBName;
    QString FDestDBName;
    // Owned; freed through the services that made them.
    TDBObjectFactory *FSourceDBObjectFactory = nullptr;
    TDBObjectFactory *FDestDBObjectFactory = nullptr;
    TDBConvertObjectFactory *FSourceConvertObjectFactory = nullptr;
    TDBConvertObjectFactory *FDestConvertObjectFactory = nullptr;

private:
    static QString DBInfo(TDBObjectFactory *factory, const QString &kindName);
};

// Published by InitDBFactories; the source ones are absent in this system.
extern TDBObjectFactory *GSourceDBObjectFactory;
extern TDBObjectFactory *GDestDBObjectFactory;
extern TDBConvertObjectFactory *GSourceConvertObjectFactory;
extern TDBConvertObjectFactory *GDestConvertObjectFactory;
