#pragma once
// One "Create Table" dialog and what fills it: a proposal of column names and types, or the
// description of an existing table.
#include "frame/base/UObject.h"

#include <QString>
#include <QStringList>
#include <memory>

class TCreateTableDlg;
class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;
class TTableInfo;

class TCreateTableCommand : public TObject {
public:
    TCreateTableCommand();
    ~TCreateTableCommand() override;

    void SetDictionary(TDBDictionary *dictionary) { FDictionary = dictionary; }
    void SetProposer(TTableCreateHelper *proposer) { FProposer = proposer; }
    void SetTableCreator(TTableCreator *creator);
    // The schema the new table goes to when the database has it (the target page's schema);
    // empty: the dictionary's choice.
    void SetPreferredSchema(const QString &schema) { FPreferredSchema = schema; }
    QString GetTableName() const;
    // Shows the dialog over the proposer's proposal; true when a table was created.
    bool ShowNewTable();
    bool ShowTableInfo(const TTableInfo &info);

    TCreateTableDlg *Dialog() const { return FDialog.get(); }
    const QStringList &Proposal() const { return FProposal; }

private:
    void ProposeFromNames();

    QStringList FProposal;
    TTableCreateHelper *FProposer = nullptr;
    TTableCreator *FTableCreator = nullptr;
    std::unique_ptr<TCreateTableDlg> FDialog;
    TDBDictionary *FDictionary = nullptr;
    QString FPreferredSchema;
};
