#pragma once
// Reading remembered logons from the registry: a value that is missing or damaged takes its default
// (logged at debug level), so one bad entry never keeps the logon dialog from opening. Reads never
// create keys or values.
#include <QString>

namespace logonstore {

QString RegString(const QString &key, const QString &name, const QString &fallback = QString());
int RegInteger(const QString &key, const QString &name, int fallback);
// The stored password under `flag`; a text that does not unscramble gives an empty password.
QString RegPassword(const QString &key, const QString &name, int flag);

}  // namespace logonstore
