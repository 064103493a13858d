/*
 * Builds the "create table" dialog command for a destination database and runs it with a proposal
 * drawn from the source item. The command refers by raw pointer to a proposer and a table creator,
 * which the same owner must keep alive for as long as the command. One creator can be run
 * repeatedly, with the source and DestSchema set before each Execute.
 */
#include "ui/UDestTableCreator.h"

#include "frame/USourceOptions.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDBUtil.h"
#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableCreator.h"
#include "mysql/UUniSqlExecutor.h"
#include "ui/UCreateTableCommand.h"

TCreateTableParts MakeCreateTableCommand(TDBObjectFactory &factory)
{
    TCreateTableParts parts;
    parts.Command = std::make_unique<TCreateTableCommand>();
    parts.Proposer = std::make_unique<TTableCreateHelper>();
    parts.Command->SetDictionary(factory.GetDictionary());
    parts.Command->SetProposer(parts.Proposer.get());
    // The concrete class is found by a name built from the database kind, so each supported kind
    // needs a registered class of that name.
    parts.TableCreator = TRttiUtil::CreateObject<TTableCreator>(
        GetQualifiedClassName(factory.GetDBType(), QStringLiteral("TableCreator")));
    parts.TableCreator->SetSqlExecutor(factory.GetSqlExecutor());
    parts.Command->SetTableCreator(parts.TableCreator.get());
    return parts;
}

TDestTableCreator::TDestTableCreator(TDBObjectFactory &factory)
    : DestDBType(factory.GetDBType()), FSqlExecutor(factory.GetSqlExecutor())
{
    TCreateTableParts parts = MakeCreateTableCommand(factory);
    // Moving the unique_ptrs changes only the owner, not the objects' addresses, so the pointers
    // inside the command stay valid.
    FCommand = std::move(parts.Command);
    FTableCreator = std::move(parts.TableCreator);
    FProposer = std::move(parts.Proposer);
}

// The command's dialog refers to the creator and the proposer: it goes first.
TDestTableCreator::~TDestTableCreator() { FCommand.reset(); }

bool TDestTableCreator::Execute()
{
    // Clears what an earlier run proposed; without source options the dialog then starts with no
    // proposal.
    FProposer->TableName.clear();
    FProposer->FieldTypes.clear();
    if (FSourceOptions) {
        FProposer->TableName = FSourceOptions->ItemName;
        // Must come before the field types are read from the source.
        FSourceOptions->InitTableStruct();
        FProposer->MapFieldTypes(FSourceOptions->GetFieldTypeTexts(), DestDBType);
    }
    // The page lists the tables of its own schema: a table made elsewhere could not be chosen there.
    FCommand->SetPreferredSchema(DestSchema);
    return FCommand->ShowNewTable();
}

QString TDestTableCreator::GetCreatedTableName() const { return FCommand->GetTableName(); }
