#include "tasks/UTriggerControls.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QTimeEdit>
#include <algorithm>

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
    for (int month = 0; month < 12; ++month)
        boxes << TaggedBox(captions[month], names[month], 1 << month, parent);
    return boxes;
}

int SumOfCheckedTags(const QList<QCheckBox *> &boxes)
{
    int sum = 0;
    for (const QCheckBox *box : boxes) {
        if (box->isChecked())
            sum += box->property("tag").toInt();
    }
    return sum;
}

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
