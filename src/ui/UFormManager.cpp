/*
 * Opens the application's query windows as pages of a pager and closes them together. Each way of
 * opening an SQL window goes through AddSqlForm, which may return null, so callers test the form
 * before loading or running anything in it.
 */
#include "ui/UFormManager.h"

#include "ui/ULogViewerForm.h"
#include "ui/UMDIPager.h"
#include "ui/USqlForm.h"
#include "ui/UUserPrompts.h"

#include <QFileInfo>
#include <QPointer>

TMDIFormManager::TMDIFormManager(QWidget *mainForm, QMdiArea *mdiArea, QTabBar *pageControl)
    : FMainForm(mainForm), FPager(new TMDIPager(mainForm, mdiArea, pageControl))
{
}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::ActivatePage(int index) { FPager->ActivatePage(index); }
int TMDIFormManager::GetPageCount() const { return FPager->GetPageCount(); }
bool TMDIFormManager::CloseAll() { return FPager->CloseAll(); }

std::function<void(QWidget *)> TConvertFormManager::TaskListRunner;

void TConvertFormManager::ShowTaskList()
{
    // Without a runner installed the call does nothing.
    if (TaskListRunner) TaskListRunner(FMainForm);
}

void TConvertFormManager::ShowLog()
{
    TLogViewerForm viewer(FMainForm);
    TUserPrompts::ExecDialog(viewer);
}

TSqlForm *TDBConvertFormManager::AddSqlForm(const QString &caption)
{
    TDBObjectFactory *factory = FFactory;
    QWidget *form = FPager->AddForm(
        [factory] {
            // The factory is set before the pager gets the form, so the window has it from the
            // start.
            auto *sqlForm = new TSqlForm;
            sqlForm->SetFactory(factory);
            return sqlForm;
        },
        caption);
    // The pager returns a plain QWidget; the cast relies on the lambda having made a TSqlForm.
    return static_cast<TSqlForm *>(form);
}

TSqlForm *TDBConvertFormManager::NewQuery(const QString &prefix)
{
    return AddSqlForm(prefix + QStringLiteral(" Query"));
}

TSqlForm *TDBConvertFormManager::OpenSqlFile(const QString &fileName, const QString &prefix)
{
    TSqlForm *form = AddSqlForm(prefix + QStringLiteral(" ") + QFileInfo(fileName).fileName());
    if (form) form->LoadSqlFile(fileName);
    return form;
}

TSqlForm *TDBConvertFormManager::ViewData(const QString &sql, const QString &prefix)
{
    TSqlForm *form = AddSqlForm(prefix + QStringLiteral(" ") + sql);
    if (!form) return nullptr;
    form->SetSqlText(sql);
    form->Run();
    return form;
}

QList<TSqlForm *> TDBConvertFormManager::SqlForms() const
{
    QList<TSqlForm *> forms;
    // Pages holding other kinds of form fail the cast and are skipped.
    for (int i = 0; i < FPager->GetPageCount(); ++i)
        if (auto *form = dynamic_cast<TSqlForm *>(FPager->FormOfPage(i))) forms << form;
    return forms;
}

bool TDBConvertFormManager::CloseAll()
{
    // Asks every SQL window first and closes none until all have agreed. If the third of five
    // refuses, the answers of the first three are forgotten and all five stay open. The pointers
    // are guarded because the closing pass below can destroy some windows before another refuses.
    QList<QPointer<TSqlForm>> asked;
    for (TSqlForm *form : SqlForms()) {
        asked << form;
        if (form->ConfirmClose()) continue;
        for (TSqlForm *answered : asked) answered->ForgetCloseAnswer();
        return false;
    }
    if (TMDIFormManager::CloseAll()) return true;
    // A window that refused to close (a record its table would not take) asks again next time.
    for (const QPointer<TSqlForm> &form : asked)
        if (form) form->ForgetCloseAnswer();
    return false;
}
