#pragma once
// Controls the wizard and the properties form share for a trigger's details: the day and month
// boxes (each box's "tag" property is its bit), and date and time edits that start now.
#include <QList>
#include <QString>

class QCheckBox;
class QDateEdit;
class QLabel;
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
