#pragma once
// The logon dialog's use, and finding a form's controls by component name.
#include <QObject>
#include <QString>

enum TFormUseMode { fumConfig = 0, fumSingleLogon = 1, fumMultiLogon = 2, fumSwitchLogon = 3 };

// The owner's component of that name (its own children and theirs); raises
// "Can not find '<name>' in '<owner's name>'" when there is none.
QObject *FindComponentOrRaise(const QObject &owner, const QString &name);
QObject *FindComponentOrNil(const QObject &owner, const QString &name);
