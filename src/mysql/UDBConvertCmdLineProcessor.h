#pragma once
// The command-line run over the database factories: log on (from the arguments, else from the
// "session" file's "TargetDB" section), then exactly one of "workspace", "session", "source_sql",
// "dest_sql" or "sql", in that order of precedence.
#include "mysql/UCmdLineProcessor.h"

class TDBObjectFactory;
class TDBConvertObjectFactory;

class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
    void SetSourceDBObjectFactory(TDBObjectFactory *factory) { FSourceDBObjectFactory = factory; }
    void SetDestDBObjectFactory(TDBObjectFactory *factory) { FDestDBObjectFactory = factory; }
    void SetSourceConvertObjectFactory(TDBConvertObjectFactory *factory) { FSourceConvertObjectFactory = factory; }
    void SetDestConvertObjectFactory(TDBConvertObjectFactory *factory) { FDestConvertObjectFactory = factory; }

    QString UsageText() const override;

protected:
    bool Process() override;
    // The run's own names and the names the logon reads; no other name is accepted, so a misspelt
    // logon name such as "mysql_databasee" stops the call instead of being left out unseen.
    QStringList KnownArgumentNames() const override;

private:
    // The logon arguments' names, long and short, from the logon option of a database factory.
    QStringList LogonArgumentNames() const;
    // Why the session file cannot be run: missing or unreadable, naming it; empty when it can be read.
    QString SessionFileProblem() const;
    // Some workspace, session or SQL argument has a value.
    bool HasSomethingToRun() const;
    bool Logon();
    // A name that contains "server" or "database", in any case.
    static bool IsLogonSwitchName(const QString &name);
    // Some known argument's name is a logon switch name: the logon then comes from the arguments.
    bool HasLogonArguments() const;
    bool SessionHasSection(const QString &section) const;
    void RunWorkspace();
    void RunSessionFile();
    void ExecuteSqlFile();

    QString FWorkspaceFileName;
    QString FSessionFileName;
    QString FSqlFileName;
    QString FSqlTargetKind;
    TDBObjectFactory *FSourceDBObjectFactory = nullptr;
    TDBObjectFactory *FDestDBObjectFactory = nullptr;
    TDBConvertObjectFactory *FSourceConvertObjectFactory = nullptr;
    TDBConvertObjectFactory *FDestConvertObjectFactory = nullptr;
};
