#pragma once
// Controls the wizard and the properties form share for a trigger's details: the day and month
// boxes (each box's "tag" property is its bit), and date and time edits that start now.
#include <QList>
#include <QString>

class QCheckBox;
class QDateEdit;
class QFormLayout;
class QGridLayout;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QWidget;

template <class TControl>
TControl *Named(TControl *control, const char *name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

// A label whose mnemonic focuses buddy.
QLabel *BuddyLabel(const QString &caption, QWidget *buddy, QWidget *parent);

// "&Monday" .. "S&unday" with the tags 2, 4, .. 64, 1 (bit 0 is Sunday).
QList<QCheckBox *> MakeWeekDayBoxes(QWidget *parent);
// "&Jan" .. "D&ec" with the tags 1, 2, .. 2048.
QList<QCheckBox *> MakeMonthBoxes(QWidget *parent);

int SumOfCheckedTags(const QList<QCheckBox *> &boxes);
void CheckByTags(const QList<QCheckBox *> &boxes, int mask);
bool AnyChecked(const QList<QCheckBox *> &boxes);

QTimeEdit *NowTimeEdit(const char *name, QWidget *parent);
QDateEdit *TodayDateEdit(const char *name, QWidget *parent);

extern const char *const TriggerPanelHeading;

// The form of a trigger panel, opened with the heading and the start time.
QFormLayout *TriggerPanelForm(QWidget *panel, QTimeEdit *startTime);
// The month boxes in two rows of six.
QGridLayout *MonthBoxGrid(const QList<QCheckBox *> &monthBoxes);

// The panels both windows show for a one-time, daily and weekly trigger. The controls carry the
// same names in both; only the interval spin boxes are named by the caller, since the two windows
// name them differently.
struct TOnceTriggerPanel {
    QWidget *Panel;
    QTimeEdit *StartTime;
    QDateEdit *StartDate;
};
TOnceTriggerPanel MakeOnceTriggerPanel(QWidget *parent);

struct TDailyTriggerPanel {
    QWidget *Panel;
    QTimeEdit *StartTime;
    QRadioButton *EveryDay;
    QRadioButton *Every;
    QSpinBox *Interval; // enabled with "&Every"
    QLabel *DaysLabel;  // unnamed; enabled with "&Every"
    QDateEdit *StartDate;
};
TDailyTriggerPanel MakeDailyTriggerPanel(const char *intervalName, QWidget *parent);

struct TWeeklyTriggerPanel {
    QWidget *Panel;
    QTimeEdit *StartTime;
    QSpinBox *Interval;
    QList<QCheckBox *> WeekDayBoxes;
};
TWeeklyTriggerPanel MakeWeeklyTriggerPanel(const char *intervalName, QWidget *parent);
