/*
 * Reads per-user registry text by delegating unchanged to RegReadString.
 */
#include "frame/base/URegistryUtil.h"

QString ReadUserRegistryString(const QString &key, const QString &valueName)
{
    return RegReadString(key, valueName);
}
