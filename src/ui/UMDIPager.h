#pragma once
// The tab strip over the main window's MDI children: one tab per child, the active tab's child in
// front, a popup with "Close" and "Rename" on the tabs. A tab and its child share a tag (the
// child's window), so either finds the other.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;
class QWidget;
class TTabRenameDlg;

class TMDIPager : public QObject {
public:
    using TFormCreator = std::function<QWidget *()>;

    TMDIPager(QWidget *mainForm, QMdiArea *mdiArea, QTabBar *pageControl);
    ~TMDIPager() override;

    // Creates the form as a maximised MDI child with a tab of that caption. When creating the form
    // fails the user sees the "System Error" box and no tab is added; answers null then.
    QWidget *AddForm(const TFormCreator &createForm, const QString &caption);
    void ActivatePage(int index);
    int GetPageCount() const;
    // Closes every child, the last first. Answers false when a child stayed open.
    bool CloseAll();

    // The tab popup's commands on the tab at `index` (what a right-click picks).
    void SetRightClickedTab(int index);
    void CloseRightClickedTab();
    void RenameRightClickedTab();
    QWidget *FormOfPage(int index) const;
    // A child picked by name (the Window menu's list): restored when minimised, brought to the
    // front, and its tab marked.
    void ShowChild(QMdiSubWindow *child);

private:
    int IndexOfTag(QMdiSubWindow *tag) const;
    QMdiSubWindow *TagOfPage(int index) const;
    void ChildClosed(QMdiSubWindow *tag);
    void BringToFront(int index);
    void MarkTabOf(QMdiSubWindow *child);

    QWidget *FMainForm;
    QMdiArea *FMdiArea;
    QTabBar *FPageControl;
    QMenu *FPopup;
    std::unique_ptr<TTabRenameDlg> FRenameDlg;
    int FRightClickedTab = -1;
};
