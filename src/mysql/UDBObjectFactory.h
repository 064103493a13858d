#pragma once
// The database objects of one database kind, made by name: the logon driver with its connection,
// the data dictionary, the SQL executor, the dialect object, the logon form and option.
#include "frame/base/UObject.h"

#include <QString>
#include <memory>

class TDBLogon;
class TDBDictionary;
class TDBHelper;
class TDBLogonForm;
class TDBLogonOption;
class TUniConnection;
class TUniSqlExecutor;

class TDBObjectFactory : public TObject {
public:
    explicit TDBObjectFactory(const QString &dbType);
    ~TDBObjectFactory() override;

    virtual QString GetDBType() const { return FDBType; }
    virtual TDBDictionary *GetDictionary() const { return FDictionary.get(); }
    virtual TDBLogon *GetLogon() const { return FLogon.get(); }
    virtual TUniSqlExecutor *GetSqlExecutor() const { return FSqlExecutor.get(); }
    TUniConnection *GetConnection() const;

    // A connection without login prompt for the kind's provider ("MySQL").
    static std::unique_ptr<TUniConnection> CreateConnection(const QString &dbType);
    static std::unique_ptr<TDBLogon> CreateLogon(const QString &dbType);
    static std::unique_ptr<TDBDictionary> CreateDictionary(TUniConnection *connection);
    static std::unique_ptr<TUniSqlExecutor> CreateSqlExecutor(TUniConnection *connection);
    // The name may be a kind ("Mysql") or a provider name ("MySQL").
    static std::unique_ptr<TDBHelper> CreateDBHelper(const QString &name);
    // The logon window, made by name; "Can not find class type: ..." until the window library has
    // registered its form (a command-line run never does).
    static std::unique_ptr<TDBLogonForm> CreateLogonForm(const QString &dbType);
    static std::unique_ptr<TDBLogonOption> CreateLogonOption(const QString &dbType);

private:
    QString FDBType;
    std::unique_ptr<TDBLogon> FLogon;
    std::unique_ptr<TDBDictionary> FDictionary;
    std::unique_ptr<TUniSqlExecutor> FSqlExecutor;
};

// A name of at most maxLength characters that differs from `name` by a numbered suffix:
// ("total", 30, 4) gives "total_001", and that gives "total_001_001".
QString MakeUniqueName(const QString &name, int maxLength, int digits);
