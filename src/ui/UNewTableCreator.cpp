/*
 * Runs the create-table dialog for two uses: making a new table and viewing an existing one. Each
 * call builds its own command parts from the caller's database object factory, which has to
 * outlive the call. InstallTableDialogs hands both uses to the object tree as callbacks.
 */
#include "ui/UNewTableCreator.h"

#include "frame/base/UException.h"
#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableCreator.h"
#include "ui/UCreateTableCommand.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UDBObjectView.h"
#include "ui/UDestTableCreator.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UTableInfo.h"

bool TNewTableCreator::Execute()
{
    if (!ObjectFactory) throw Exception(QStringLiteral("TNewTableCreator.Execute: no database"));
    TCreateTableParts parts = MakeCreateTableCommand(*ObjectFactory);
    parts.Proposer->TableName.clear();
    const bool created = parts.Command->ShowNewTable();
    // Read whatever the outcome, so the name counts only when the result is true.
    CreatedTableName = parts.Command->GetTableName();
    return created;
}

void ShowTableStructure(TDBObjectFactory &factory, const QString &schema, const QString &table)
{
    TCreateTableParts parts = MakeCreateTableCommand(factory);
    TCreateTableDlg &dialog = *parts.Command->Dialog();
    dialog.SetDictionary(factory.GetDictionary());
    dialog.SetViewMode();
    // Owned here and freed on return, after ShowTableInfo has come back.
    const std::unique_ptr<TTableInfo> info = factory.GetDictionary()->GetTableInfo(schema, table);
    parts.Command->ShowTableInfo(*info);
}

void InstallTableDialogs()
{
    TDBObjectView::CreateTableRunner = [](TDBObjectFactory &factory, QWidget *) {
        // Lives for this one call; the result and the typed name are dropped with it.
        TNewTableCreator creator;
        creator.ObjectFactory = &factory;
        creator.Execute();
    };
    TDBObjectView::TableStructViewer = [](TDBObjectFactory &factory, const QString &schema, const QString &table,
                                          QWidget *) { ShowTableStructure(factory, schema, table); };
}
