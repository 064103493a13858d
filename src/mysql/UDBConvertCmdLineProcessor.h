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

protected:
    bool Process() override;

private:
    bool Logon();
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
