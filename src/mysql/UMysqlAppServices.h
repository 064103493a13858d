#pragma once
// What the MySQL library does for the application object: the database and convert object
// factories, the logon option, the command-line run. Installed by the program's entry point:
//   RegisterMysqlDBClasses();
//   TDBConvertApp::SetDBAppServices(std::make_unique<TMysqlAppServices>());
#include "frame/UDBConvertApp.h"

class TMysqlAppServices : public TDBAppServices {
public:
    TDBObjectFactory *NewDBObjectFactory(const QString &dbKindName) override;
    void FreeDBObjectFactory(TDBObjectFactory *factory) override;
    TDBConvertObjectFactory *NewDBConvertObjectFactory(TDBObjectFactory *dbFactory) override;
    void FreeDBConvertObjectFactory(TDBConvertObjectFactory *factory) override;
    TDBLogonOption *GetLogonOption(TDBObjectFactory *factory) override;
    QString GetConnectedServerVersion(TDBObjectFactory *factory) override;
    TCmdLineResult RunCommandLine(const TDBCmdLineContext &context) override;
    bool ValidateLogonOption(TDBLogonOption *option, QString &errorText) override;
    QString GetLogonTypeName(TDBLogonOption *option) override;
    QString GetLogonCmdParamsText(TDBLogonOption *option) override;
    void SaveLogonToSessionFile(TDBLogonOption *option, const QString &sessionFile, const QString &section) override;
};
