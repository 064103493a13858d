#pragma once
// The target page's "Create New Table": proposes a table named after the source item with one
// column per source column, typed for the destination database, and shows it in the dialog.
#include "frame/base/UObject.h"

#include <QString>
#include <memory>

class TCreateTableCommand;
class TDBObjectFactory;
class TSourceOptions;
class TTableCreateHelper;
class TTableCreator;
class TUniSqlExecutor;

class TDestTableCreator : public TObject {
public:
    // The factory of the destination database (not owned) gives the dictionary, the executor and
    // the database kind.
    explicit TDestTableCreator(TDBObjectFactory &factory);
    ~TDestTableCreator() override;

    TDestTableCreator &SetSourceOptions(TSourceOptions *options)
    {
        FSourceOptions = options;
        return *this;
    }
    // True when a table was created.
    bool Execute();
    QString GetCreatedTableName() const;

    QString DestDBType;
    // Set by the target page to its current schema before Execute.
    QString DestSchema;

    TCreateTableCommand *Command() const { return FCommand.get(); }

private:
    TSourceOptions *FSourceOptions = nullptr;
    std::unique_ptr<TCreateTableCommand> FCommand;
    TUniSqlExecutor *FSqlExecutor = nullptr;
    std::unique_ptr<TTableCreator> FTableCreator;
    std::unique_ptr<TTableCreateHelper> FProposer;
};

// Makes the command over the factory: its dictionary, the proposer and the kind's table creator
// running its statements through the factory's executor.
struct TCreateTableParts {
    std::unique_ptr<TCreateTableCommand> Command;
    std::unique_ptr<TTableCreator> TableCreator;
    std::unique_ptr<TTableCreateHelper> Proposer;
};
TCreateTableParts MakeCreateTableCommand(TDBObjectFactory &factory);
