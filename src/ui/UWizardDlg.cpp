/*
 * Builds the frame that wizard pages share: a step list and a right pane in a splitter, with a
 * grid for controls above a button bar. Derived constructors fill the grid and the bar through
 * AddRow, AddWide and AddButton, which need the layouts made here. SetSteps fills the list, takes
 * the page's name from the selected step and refits the list's width. Clicks and closes leave the
 * page through callbacks, which may be empty.
 */
#include "ui/UWizardDlg.h"

#include "ui/UDataConvertView.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Large enough for the field map's columns beside the step list without scrolling sideways.
constexpr int DefaultPageWidth = 880;
constexpr int DefaultPageHeight = 580;
// Room around a step's text inside the list: the item's padding and the list's frame.
constexpr int StepListPadding = 24;

}  // namespace

TWizardDlg::TWizardDlg(QWidget *parent, bool withBack) : QDialog(parent)
{
    ShowTitle();
    resize(DefaultPageWidth, DefaultPageHeight);
    auto *outer = new QHBoxLayout(this);
    FSplitter = new QSplitter(this);
    auto *splitter = FSplitter;
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter);
    wimg1 = new QListWidget(splitter);
    wimg1->setObjectName(QStringLiteral("wimg1"));
    wimg1->setFocusPolicy(Qt::NoFocus);
    wimg1->setSelectionMode(QAbstractItemView::SingleSelection);
    pnlRight = new QWidget(splitter);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    auto *right = new QVBoxLayout(pnlRight);
    pnlWork = new QWidget(pnlRight);
    pnlWork->setObjectName(QStringLiteral("pnlWork"));
    FWorkLayout = new QGridLayout(pnlWork);
    right->addWidget(pnlWork, 1);
    pnlBottom = new QWidget(pnlRight);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    FButtonLayout = new QHBoxLayout(pnlBottom);
    // The stretch goes in first and pushes the buttons to the right edge; Back, when wanted, is
    // added before any button of a derived page.
    FButtonLayout->addStretch();
    right->addWidget(pnlBottom);
    // Extra window width goes to the page, not to the step list.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Needs both the list and the splitter. The list is still empty here, so its width rests on
    // the built-in sample text.
    FitStepList();
    if (withBack) {
        btnBack = AddButton(QStringLiteral("btnBack"), tr("Back"));
        connect(btnBack, &QPushButton::clicked, this, [this] { DoBack(); });
    }
}

QPushButton *TWizardDlg::AddButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text, pnlBottom);
    button->setObjectName(name);
    // Keeps focus from turning a button into the default one, so Enter presses only the button a
    // page marks with setDefault.
    button->setAutoDefault(false);
    FButtonLayout->addWidget(button);
    return button;
}

QWidget *TWizardDlg::AddRow(const QString &caption, QWidget *control)
{
    // Taken once, because adding the caption already raises rowCount(). An empty grid reports one
    // row, so the first control lands in row 1.
    const int row = FWorkLayout->rowCount();
    if (!caption.isEmpty())
        FWorkLayout->addWidget(new QLabel(caption, pnlWork), row, 0);
    FWorkLayout->addWidget(control, row, 1);
    return control;
}

QWidget *TWizardDlg::AddWide(QWidget *control)
{
    FWorkLayout->addWidget(control, FWorkLayout->rowCount(), 0, 1, 2);
    return control;
}

// "Sheet=Pick one" shows "Sheet" above "Pick one"; only the first "=" splits. The name is also
// kept in the item's user data, as the visible text holds both lines. An index outside the list
// selects nothing and leaves the earlier page name and title.
void TWizardDlg::SetSteps(const QStringList &steps, int index)
{
    wimg1->clear();
    for (const QString &step : steps) {
        const int equals = step.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? step : step.left(equals);
        const QString comment = equals < 0 ? QString() : step.mid(equals + 1);
        auto *item = new QListWidgetItem(name + QLatin1Char('\n') + comment, wimg1);
        item->setData(Qt::UserRole, name);
    }
    wimg1->setCurrentRow(index);
    if (QListWidgetItem *item = wimg1->item(index)) {
        FStepName = item->data(Qt::UserRole).toString();
        ShowTitle();
    }
    FitStepList();
}

void TWizardDlg::SetStoppedMark(bool stopped)
{
    FStoppedMark = stopped;
    ShowTitle();
}

void TWizardDlg::ShowTitle()
{
    setWindowTitle(FStoppedMark ? FStepName + QStringLiteral(" \u2014 RondeloConvert Stop") : FStepName);
}

// With a widest line of 120 pixels and a frame of 1, the result is 120 + 2 + 24 = 146. The sample
// text sets a lower bound for short or missing steps.
int TWizardDlg::StepListWidth() const
{
    const QFontMetrics metrics(wimg1->font());
    int widest = metrics.horizontalAdvance(QStringLiteral("Convert Data"));
    for (int i = 0; i < wimg1->count(); ++i)
        for (const QString &line : wimg1->item(i)->text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest + 2 * wimg1->frameWidth() + StepListPadding;
}

void TWizardDlg::FitStepList()
{
    // The list is as wide as its longest step, never cut by a wide page beside it.
    const int width = StepListWidth();
    wimg1->setMinimumWidth(width);
    wimg1->setMaximumWidth(2 * width);
    // At a page width of 880 and a list width of 146 the page gets 734; max() keeps its share
    // positive in a narrow window.
    FSplitter->setSizes({width, std::max(1, this->width() - width)});
}

void TWizardDlg::HideBackButton()
{
    if (btnBack)
        btnBack->hide();
}

void TWizardDlg::ClosePage()
{
    hide();
    if (OnClose)
        OnClose(this);
}

// Replaces QDialog's handling, so Escape hides the page and calls OnClose without setting a dialog
// result.
void TWizardDlg::reject()
{
    ClosePage();
}

void TWizardDlg::closeEvent(QCloseEvent *event)
{
    // Accepting lets Qt hide the window after this handler, so ClosePage is not needed and OnClose
    // runs once.
    event->accept();
    if (OnClose)
        OnClose(this);
}

// An empty event does nothing. The error's bytes are read as UTF-8 for the message.
void TWizardDlg::SafeCall(const TPageEvent &event)
{
    if (!event)
        return;
    try {
        event(this);
    } catch (const std::exception &error) {
        TDataConvertView::ShowMessage(QString::fromUtf8(error.what()));
    }
}
