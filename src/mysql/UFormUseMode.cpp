/*
 * Searches a QObject tree by objectName; the raising lookup wraps the one that answers null.
 */
#include "mysql/UFormUseMode.h"

#include "frame/base/UException.h"

QObject *FindComponentOrNil(const QObject &owner, const QString &name)
{
    // Searches recursively and matches case-sensitively; the owner itself is never a result.
    return owner.findChild<QObject *>(name);
}

QObject *FindComponentOrRaise(const QObject &owner, const QString &name)
{
    if (QObject *component = FindComponentOrNil(owner, name)) return component;
    throw Exception(QStringLiteral("Can not find '%1' in '%2'").arg(name, owner.objectName()));
}
