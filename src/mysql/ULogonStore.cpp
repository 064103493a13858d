/*
 * Reads single registry values of remembered logons so that an Exception thrown by the registry or
 * by unscrambling ends in a default. A value that does not exist gives the fallback quietly; only
 * a caught exception is logged.
 */
#include "mysql/ULogonStore.h"

#include "frame/base/ULog.h"
#include "frame/base/URegUtil.h"
#include "mysql/UCryptUtil.h"

namespace logonstore {

namespace {

void LogDamaged(const QString &key, const QString &name, const QString &message)
{
    // The three texts are filled in together, so a percent sign inside a key or name is not taken
    // for a placeholder.
    TLog::GetGlobalLogger()->Debug(QStringLiteral("Logon history %1\\%2 is damaged, its default is taken: %3").arg(key, name, message));
}

}  // namespace

QString RegString(const QString &key, const QString &name, const QString &fallback)
{
    try {
        if (!RegValueExists(key, name)) return fallback;
        return RegReadString(key, name);
    } catch (const Exception &e) {
        LogDamaged(key, name, e.Message());
        return fallback;
    }
}

int RegInteger(const QString &key, const QString &name, int fallback)
{
    try {
        if (!RegValueExists(key, name)) return fallback;
        return RegReadInteger(key, name);
    } catch (const Exception &e) {
        LogDamaged(key, name, e.Message());
        return fallback;
    }
}

QString RegPassword(const QString &key, const QString &name, int flag)
{
    // RegString already handles a failed read, so the try below only has to cover unscrambling.
    const QString stored = RegString(key, name);
    try {
        return UnscrambleStoredPassword(stored, flag);
    } catch (const Exception &e) {
        LogDamaged(key, name, e.Message());
        return QString();
    }
}

}  // namespace logonstore
