/*
 * Keeps a tab strip and the windows of an MDI area in step. AddForm wraps a form in a child window
 * and stores the child's pointer as its tab's data, the tag by which TagOfPage and IndexOfTag find
 * one from the other. A tab change runs BringToFront and an activated child runs MarkTabOf, which
 * blocks the strip's signals so that the two do not set each other off. A child that closes
 * reports to ChildClosed, which removes its tab and picks the next.
 */
#include "ui/UMDIPager.h"

#include "ui/UTabRenameDlg.h"
#include "ui/UUserPrompts.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>

#include <QCloseEvent>
#include <functional>

Q_DECLARE_METATYPE(QMdiSubWindow *)

namespace {

// An MDI child that tells its pager the moment it closes, so the tab goes at once and not only
// when the window is finally deleted.
class TPagedSubWindow : public QMdiSubWindow {
public:
    std::function<void(QMdiSubWindow *)> OnClosed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The base class asks the wrapped form to close and ignores the event if it refuses, so
        // acceptance can be read only afterwards.
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted() && OnClosed) {
            // Moved out and cleared before the call, so that a second close event reports nothing.
            auto closed = std::move(OnClosed);
            OnClosed = nullptr;
            closed(this);
        }
    }
};

} // namespace

TMDIPager::TMDIPager(QWidget *mainForm, QMdiArea *mdiArea, QTabBar *pageControl)
    : QObject(mainForm), FMainForm(mainForm), FMdiArea(mdiArea), FPageControl(pageControl),
      FPopup(new QMenu(pageControl)), FRenameDlg(std::make_unique<TTabRenameDlg>(mainForm))
{
    FPageControl->hide();
    connect(FPageControl, &QTabBar::currentChanged, this, [this](int index) { BringToFront(index); });
    // However a child comes to the front (the Window menu, a click into it), its tab is the marked one.
    connect(FMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *child) { MarkTabOf(child); });
    FPageControl->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FPageControl, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // popup() returns at once, so the tab is remembered for the menu action that runs later.
        // Off the tabs tabAt gives -1, and both actions then do nothing.
        SetRightClickedTab(FPageControl->tabAt(at));
        FPopup->popup(FPageControl->mapToGlobal(at));
    });
    FPopup->addAction(QStringLiteral("Close"), this, [this] { CloseRightClickedTab(); });
    FPopup->addAction(QStringLiteral("Rename"), this, [this] { RenameRightClickedTab(); });
}

// Defined here, where TTabRenameDlg is a complete type, as the unique_ptr member needs to delete
// it.
TMDIPager::~TMDIPager() = default;

QWidget *TMDIPager::AddForm(const TFormCreator &createForm, const QString &caption)
{
    QWidget *form = nullptr;
    try {
        form = createForm();
    } catch (const std::exception &e) {
        TUserPrompts::ShowError(FMainForm, QStringLiteral("System Error"),
                                QStringLiteral("The window could not be opened: ") + QString::fromUtf8(e.what())
                                    + QStringLiteral("\nPlease report this failure to support@rondelo.example."));
        return nullptr;
    }
    form->setWindowTitle(caption);
    auto *child = new TPagedSubWindow;
    child->setWidget(form);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->OnClosed = [this](QMdiSubWindow *closed) { ChildClosed(closed); };
    FMdiArea->addSubWindow(child);
    // No tab has this child's tag yet, so MarkTabOf ignores an activation that showing it causes.
    child->showMaximized();
    const int index = FPageControl->addTab(caption);
    FPageControl->setTabData(index, QVariant::fromValue(child));
    FPageControl->setCurrentIndex(index);
    FPageControl->show();
    return form;
}

QMdiSubWindow *TMDIPager::TagOfPage(int index) const
{
    return index >= 0 && index < FPageControl->count() ? FPageControl->tabData(index).value<QMdiSubWindow *>()
                                                         : nullptr;
}

int TMDIPager::IndexOfTag(QMdiSubWindow *tag) const
{
    for (int i = 0; i < FPageControl->count(); ++i)
        if (TagOfPage(i) == tag) return i;
    return -1;
}

QWidget *TMDIPager::FormOfPage(int index) const
{
    QMdiSubWindow *child = TagOfPage(index);
    return child ? child->widget() : nullptr;
}

void TMDIPager::BringToFront(int index)
{
    if (QMdiSubWindow *child = TagOfPage(index)) FMdiArea->setActiveSubWindow(child);
}

void TMDIPager::MarkTabOf(QMdiSubWindow *child)
{
    const int index = IndexOfTag(child);
    if (index < 0 || index == FPageControl->currentIndex()) return;
    const QSignalBlocker block(FPageControl);
    FPageControl->setCurrentIndex(index);
}

void TMDIPager::ShowChild(QMdiSubWindow *child)
{
    if (!child) return;
    if (child->isMinimized()) child->showNormal();
    FMdiArea->setActiveSubWindow(child);
    MarkTabOf(child);
}

void TMDIPager::ChildClosed(QMdiSubWindow *tag)
{
    const int index = IndexOfTag(tag);
    if (index < 0) return;
    // Blocked so that the tab Qt picks on removal brings no window forward; the choice is made
    // below. Later indices shift down, so the remembered right-clicked one is dropped.
    const QSignalBlocker block(FPageControl);
    FPageControl->removeTab(index);
    FRightClickedTab = -1;
    if (FPageControl->count() == 0) {
        FPageControl->hide();
        return;
    }
    // The tab before the closed one, or the last one when the first was closed.
    const int next = index == 0 ? FPageControl->count() - 1 : index - 1;
    // With tabs 0 to 3, closing tab 2 gives 1; closing tab 0 leaves three tabs and gives 2.
    FPageControl->setCurrentIndex(next);
    BringToFront(next);
}

void TMDIPager::ActivatePage(int index)
{
    // setCurrentIndex signals only a change, so BringToFront is called as well for a tab that is
    // already current.
    FPageControl->setCurrentIndex(index);
    BringToFront(index);
}

int TMDIPager::GetPageCount() const { return FPageControl->count(); }

bool TMDIPager::CloseAll()
{
    bool allClosed = true;
    // Runs from the end, since a closed child removes its tab at once and the lower indices stay
    // valid. close() stands left of && so that a child is asked even after another has refused.
    for (int i = FPageControl->count() - 1; i >= 0; --i)
        if (QMdiSubWindow *child = TagOfPage(i)) allClosed = child->close() && allClosed;
    return allClosed;
}

void TMDIPager::SetRightClickedTab(int index)
{
    if (index < 0) {
        FRightClickedTab = -1;
        return;
    }
    FRightClickedTab = index;
    ActivatePage(index);
}

void TMDIPager::CloseRightClickedTab()
{
    if (QMdiSubWindow *child = TagOfPage(FRightClickedTab)) child->close();
}

void TMDIPager::RenameRightClickedTab()
{
    QMdiSubWindow *child = TagOfPage(FRightClickedTab);
    if (!child) return;
    const int index = FRightClickedTab;
    const QString name = FRenameDlg->Ask(FPageControl->tabText(index));
    if (name.isEmpty()) return;
    FPageControl->setTabText(index, name);
    child->setWindowTitle(name);
    if (child->widget()) child->widget()->setWindowTitle(name);
}
