/*
 * Lets the user pick the destination schema and keeps a list of its tables in step. Names come
 * from the dictionary of the global destination factory, so a destination database must be set up
 * before the view is built; otherwise DestDictionary throws from the constructor. The controller
 * carries the chosen schema to and from TDestSchemaOptions.
 */
#include "ui/UDestSchemaView.h"

#include "frame/UDBConvertApp.h"
#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"
#include "mysql/UDBDictionary.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDestSchemaOptions.h"
#include "ui/UTableDestUIPackage.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>

TDBDictionary &DestDictionary()
{
    if (!GDestDBObjectFactory || !GDestDBObjectFactory->GetDictionary())
        throw Exception(QStringLiteral("No destination database"));
    return *GDestDBObjectFactory->GetDictionary();
}

TDestSchemaView::TDestSchemaView(const TDestSchemaUIPackage &package)
    : FLabel(package.lblDestSchema), FSchema(package.cbbDestSchema), FTableList(package.grdTableList),
      FDictionary(&DestDictionary())
{
    RegisterEvent(FSchema, QStringLiteral("OnChange"));
    // The inner block ends the hourglass once the tables are read, before DoChange passes the
    // event on.
    SetEventHandler(FSchema, QStringLiteral("OnChange"), [this](QObject *sender) {
        {
            THourglass hourglass;
            FillTableList();
        }
        DoChange(sender);
    });
    // The combo is only hidden, not skipped: it is still filled below because GetSchema reads its
    // text.
    if (!FDictionary->UsesSchema()) {
        FSchema->hide();
        FLabel->hide();
    }
    FSchema->addItems(FDictionary->GetSchemaNames());
    SelectSchema(FDictionary->GetCurrentSchema());
}

QString TDestSchemaView::GetSchema() const
{
    return FSchema->currentText();
}

void TDestSchemaView::SelectSchema(const QString &name)
{
    FSchema->setCurrentIndex(FSchema->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A name that is not listed, such as one from a saved session, falls back to the first schema;
    // an empty name does not.
    if (!name.isEmpty() && FSchema->currentIndex() < 0 && FSchema->count() > 0)
        FSchema->setCurrentIndex(0);
    // Called directly because the change handler cannot be relied on while DoLoadSessionOptions
    // has events off.
    FillTableList();
}

void TDestSchemaView::FillTableList()
{
    if (!FTableList)
        return;
    const QStringList tables = FDictionary->GetTableNames(GetSchema());
    // Going through zero rows drops the old items; the new rows must exist before setItem, which
    // hands each item over to the table widget.
    FTableList->setRowCount(0);
    FTableList->setRowCount(tables.size());
    for (int i = 0; i < tables.size(); ++i)
        FTableList->setItem(i, 0, new QTableWidgetItem(tables[i]));
}

void TDestSchemaController::InitUI()
{
    FView = std::make_unique<TDestSchemaView>(*TRttiUtil::Cast<TDestSchemaUIPackage>(GetPackage()));
}

void TDestSchemaController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TDestSchemaOptions>(model);
    TDataConvertController::SetModel(model);
}

void TDestSchemaController::DoSaveSessionOptions()
{
    FOptions->Schema = View()->GetSchema();
}

void TDestSchemaController::DoLoadSessionOptions()
{
    View()->DisableEvents();
    View()->SelectSchema(FOptions->Schema);
    View()->EnableEvents();
}
