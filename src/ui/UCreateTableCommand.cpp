/*
 * Fills a create-table dialog from a helper's proposal or from an existing table's description,
 * runs it and reports whether a table was created. The creator must be set before either show
 * call, and ShowNewTable also needs the dictionary and the proposer. All three are borrowed
 * pointers, while the dialog is owned here.
 */
#include "ui/UCreateTableCommand.h"

#include "mysql/UTableCreateHelper.h"
#include "mysql/UTableCreator.h"
#include "ui/UCreateTableDlg.h"
#include "ui/UUserPrompts.h"

TCreateTableCommand::TCreateTableCommand() : FDialog(std::make_unique<TCreateTableDlg>()) {}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetTableCreator(TTableCreator *creator)
{
    FTableCreator = creator;
    FDialog->SetTableCreator(creator);
}

QString TCreateTableCommand::GetTableName() const { return FDialog->GetTableName(); }

void TCreateTableCommand::ProposeFromNames()
{
    const auto taken = [this](const QString &name) {
        const QString prefix = name + QLatin1Char('=');
        for (const QString &entry : FProposal)
            if (entry.startsWith(prefix)) return true;
        return false;
    };
    const QStringList &names = FProposer->FieldNames;
    for (int i = 0; i < names.size(); ++i) {
        QString name = names[i].isEmpty() ? QStringLiteral("Field_") + QString::number(i) : names[i];
        // Names are compared with their case, so three columns called a become a, a_2 and a_3.
        if (taken(name)) {
            int suffix = 2;
            while (taken(name + QLatin1Char('_') + QString::number(suffix))) ++suffix;
            name += QLatin1Char('_') + QString::number(suffix);
        }
        FProposal << name + QLatin1Char('=') + FTableCreator->DefaultType();
    }
}

bool TCreateTableCommand::ShowNewTable()
{
    // The dictionary fills the schema list, so it has to come before SelectSchema, which can only
    // pick an entry already there.
    FDialog->SetDictionary(FDictionary);
    if (!FPreferredSchema.isEmpty()) FDialog->SelectSchema(FPreferredSchema);
    FDialog->SetTableName(FProposer->TableName);
    FProposal.clear();
    // Ready-made types win over bare names; with neither, the dialog opens with no columns.
    if (!FProposer->FieldTypes.isEmpty()) FProposal = FProposer->FieldTypes;
    else if (!FProposer->FieldNames.isEmpty()) ProposeFromNames();
    FDialog->SetFieldList(&FProposal);
    FDialog->LoadFieldList();
    TUserPrompts::ExecDialog(*FDialog);
    return FDialog->Created();
}

bool TCreateTableCommand::ShowTableInfo(const TTableInfo &info)
{
    FDialog->LoadTableInfo(info);
    TUserPrompts::ExecDialog(*FDialog);
    return FDialog->Created();
}
