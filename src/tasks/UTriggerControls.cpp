/*
 * Builds the check boxes, edits and three ready-made panels with which a trigger's start and
 * repetition are entered. Day and month boxes carry their bit in the dynamic property "tag", which
 * links making a box, reading a mask from the boxes and setting them from one. A panel function
 * creates its controls as children of the panel, so Qt's parent ownership frees them with it, then
 * passes panel and start time to TriggerPanelForm and adds its own rows below. The returned
 * structs hold plain pointers.
 */
#include "tasks/UTriggerControls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <algorithm>

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope is otherwise local to its source file.
const char *const TriggerPanelHeading = "Select the time and day you want this task to start.";

namespace {
QCheckBox *TaggedBox(const char *caption, const char *name, int tag, QWidget *parent)
{
    auto *box = Named(new QCheckBox(QString::fromUtf8(caption), parent), name);
    box->setProperty("tag", tag);
    return box;
}
}

QLabel *BuddyLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QList<QCheckBox *> MakeWeekDayBoxes(QWidget *parent)
{
    // List position is not the bit number: Monday comes first with bit 1, while Sunday comes last
    // with bit 0.
    return {TaggedBox("&Monday", "ckbMonday", 2, parent),       TaggedBox("Tuesda&y", "ckbTuesday", 4, parent),
            TaggedBox("&Wednesday", "ckbWednesday", 8, parent), TaggedBox("T&hursday", "ckbThursday", 16, parent),
            TaggedBox("&Friday", "ckbFriday", 32, parent),      TaggedBox("&Saturday", "ckbSaturday", 64, parent),
            TaggedBox("S&unday", "ckbSunday", 1, parent)};
}

QList<QCheckBox *> MakeMonthBoxes(QWidget *parent)
{
    static const char *const captions[] = {"&Jan", "&Feb", "&Mar", "&Apr", "Ma&y", "J&un",
                                           "Ju&l", "Au&g", "&Sep", "&Oct", "No&v", "D&ec"};
    static const char *const names[] = {"ckbJan", "ckbFeb", "ckbMar", "ckbApr", "ckbMay", "ckbJun",
                                        "ckbJul", "ckbAug", "ckbSep", "ckbOct", "ckbNov", "ckbDec"};
    QList<QCheckBox *> boxes;
    // January gets 1 << 0 = 1 and December 1 << 11 = 2048.
    for (int month = 0; month < 12; ++month)
        boxes << TaggedBox(captions[month], names[month], 1 << month, parent);
    return boxes;
}

// Adding works like a bitwise OR because the boxes of one list have different bits: Monday and
// Wednesday give 2 + 8 = 10. A box listed twice would spoil the mask.
int SumOfCheckedTags(const QList<QCheckBox *> &boxes)
{
    int sum = 0;
    for (const QCheckBox *box : boxes) {
        if (box->isChecked())
            sum += box->property("tag").toInt();
    }
    return sum;
}

// Sets the whole state, so boxes outside the mask are cleared. Mask 10 checks Monday and Wednesday
// and clears the other five days.
void CheckByTags(const QList<QCheckBox *> &boxes, int mask)
{
    for (QCheckBox *box : boxes)
        box->setChecked(mask & box->property("tag").toInt());
}

bool AnyChecked(const QList<QCheckBox *> &boxes)
{
    return std::any_of(boxes.begin(), boxes.end(), [](const QCheckBox *box) { return box->isChecked(); });
}

QTimeEdit *NowTimeEdit(const char *name, QWidget *parent)
{
    auto *edit = Named(new QTimeEdit(QTime::currentTime(), parent), name);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

QDateEdit *TodayDateEdit(const char *name, QWidget *parent)
{
    auto *edit = Named(new QDateEdit(QDate::currentDate(), parent), name);
    edit->setCalendarPopup(true);
    return edit;
}

// The layout is installed on the panel by its constructor, and a widget takes one layout, so call
// this once for a panel.
QFormLayout *TriggerPanelForm(QWidget *panel, QTimeEdit *startTime)
{
    auto *form = new QFormLayout(panel);
    form->addRow(new QLabel(QString::fromUtf8(TriggerPanelHeading), panel));
    form->addRow(BuddyLabel(QStringLiteral("Start &time:"), startTime, panel), startTime);
    return form;
}

// The grid has no parent yet; the caller must add it to a layout. August, index 7, lands in row 1,
// column 1.
QGridLayout *MonthBoxGrid(const QList<QCheckBox *> &monthBoxes)
{
    auto *months = new QGridLayout;
    for (int month = 0; month < monthBoxes.size(); ++month)
        months->addWidget(monthBoxes[month], month / 6, month % 6);
    return months;
}

TOnceTriggerPanel MakeOnceTriggerPanel(QWidget *parent)
{
    TOnceTriggerPanel once;
    once.Panel = Named(new QWidget(parent), "pnlOneTimeOnly");
    once.StartTime = NowTimeEdit("dtStartTimeOnce", once.Panel);
    once.StartDate = TodayDateEdit("dtStartDateOnce", once.Panel);
    QFormLayout *form = TriggerPanelForm(once.Panel, once.StartTime);
    form->addRow(BuddyLabel(QStringLiteral("Start &date:"), once.StartDate, once.Panel), once.StartDate);
    return once;
}

TDailyTriggerPanel MakeDailyTriggerPanel(const char *intervalName, QWidget *parent)
{
    TDailyTriggerPanel daily;
    daily.Panel = Named(new QWidget(parent), "pnlDaily");
    daily.StartTime = NowTimeEdit("dtStartTimeDaily", daily.Panel);
    daily.EveryDay = Named(new QRadioButton(QStringLiteral("Every d&ay"), daily.Panel), "rbEveryDay");
    daily.Every = Named(new QRadioButton(QStringLiteral("&Every"), daily.Panel), "rbEvery");
    daily.Interval = Named(new QSpinBox(daily.Panel), intervalName);
    daily.Interval->setRange(1, 255);
    daily.DaysLabel = new QLabel(QStringLiteral("days"), daily.Panel);
    daily.StartDate = TodayDateEdit("dtStartDateDaily", daily.Panel);
    // The connections below are made later and report changes only, so the starting state of all
    // three controls is set by hand. The two radio buttons exclude each other because they share a
    // parent.
    daily.EveryDay->setChecked(true);
    daily.Interval->setEnabled(false);
    daily.DaysLabel->setEnabled(false);

    auto *every = new QHBoxLayout;
    every->addWidget(daily.Every);
    every->addWidget(daily.Interval);
    every->addWidget(daily.DaysLabel);
    QFormLayout *form = TriggerPanelForm(daily.Panel, daily.StartTime);
    form->addRow(new QLabel(QStringLiteral("Perform this task:"), daily.Panel), daily.EveryDay);
    form->addRow(QString(), every);
    form->addRow(BuddyLabel(QStringLiteral("Start &date:"), daily.StartDate, daily.Panel), daily.StartDate);
    QObject::connect(daily.Every, &QRadioButton::toggled, daily.Interval, &QWidget::setEnabled);
    QObject::connect(daily.Every, &QRadioButton::toggled, daily.DaysLabel, &QWidget::setEnabled);
    return daily;
}

TWeeklyTriggerPanel MakeWeeklyTriggerPanel(const char *intervalName, QWidget *parent)
{
    TWeeklyTriggerPanel weekly;
    weekly.Panel = Named(new QWidget(parent), "pnlWeekly");
    weekly.StartTime = NowTimeEdit("dtStartTimeWeekly", weekly.Panel);
    weekly.Interval = Named(new QSpinBox(weekly.Panel), intervalName);
    weekly.Interval->setRange(1, 52);
    weekly.WeekDayBoxes = MakeWeekDayBoxes(weekly.Panel);

    auto *interval = new QHBoxLayout;
    interval->addWidget(new QLabel(QStringLiteral("Every"), weekly.Panel));
    interval->addWidget(weekly.Interval);
    interval->addWidget(new QLabel(QStringLiteral("weeks"), weekly.Panel));
    interval->addStretch();
    auto *days = new QGridLayout;
    // Seven boxes fill a row of four and a row of three: Saturday, index 5, goes to row 1, column
    // 1. None starts checked, so AnyChecked is false at first.
    for (int i = 0; i < weekly.WeekDayBoxes.size(); ++i)
        days->addWidget(weekly.WeekDayBoxes[i], i / 4, i % 4);
    QFormLayout *form = TriggerPanelForm(weekly.Panel, weekly.StartTime);
    form->addRow(interval);
    form->addRow(new QLabel(QStringLiteral("Select the week day below:"), weekly.Panel));
    form->addRow(days);
    return weekly;
}
