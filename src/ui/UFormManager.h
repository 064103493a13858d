#pragma once
// The main window's management of its MDI children through the tab strip, and the windows it
// opens: SQL windows on the destination database, the task list and the log viewer.
#include "frame/base/UObject.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QMdiArea;
class QTabBar;
class QWidget;
class TDBObjectFactory;
class TMDIPager;
class TSqlForm;

class TFormManager : public TObject {
public:
    virtual void ActivatePage(int index) = 0;
    virtual int GetPageCount() const = 0;
    // Closes every child window; false when one stayed open.
    virtual bool CloseAll() = 0;
};

class TMDIFormManager : public TFormManager {
public:
    TMDIFormManager(QWidget *mainForm, QMdiArea *mdiArea, QTabBar *pageControl);
    ~TMDIFormManager() override;

    void ActivatePage(int index) override;
    int GetPageCount() const override;
    bool CloseAll() override;
    TMDIPager &Pager() const { return *FPager; }

protected:
    QWidget *FMainForm;
    TMDIPager *FPager;  // owned by the main form as a child object
};

class TConvertFormManager : public TMDIFormManager {
public:
    using TMDIFormManager::TMDIFormManager;

    // The task list window; installed by the task library when it is linked in.
    static std::function<void(QWidget *mainForm)> TaskListRunner;
    void ShowTaskList();
    void ShowLog();
};

class TDBConvertFormManager : public TConvertFormManager {
public:
    using TConvertFormManager::TConvertFormManager;

    // This system has no source database: SQL windows work on the destination.
    void SetFactory(TDBObjectFactory *factory) { FFactory = factory; }

    TSqlForm *NewQuery(const QString &prefix);
    TSqlForm *OpenSqlFile(const QString &fileName, const QString &prefix);
    TSqlForm *ViewData(const QString &sql, const QString &prefix);

    // Every SQL window with changed text asks first; a Cancel to any of them keeps all windows
    // open and answers false, so the logoff or exit that asked stops too.
    bool CloseAll() override;

private:
    TSqlForm *AddSqlForm(const QString &caption);
    QList<TSqlForm *> SqlForms() const;

    TDBObjectFactory *FFactory = nullptr;
};
