/*
 * Makes an item name usable as one file name: "a/b\c" becomes "a_b_c".
 */
#include "frame/UDestSetContainOptions.h"

QString TDestSetContainOptions::GetItemFileName(const QString &itemName)
{
    QString name = itemName;
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}
