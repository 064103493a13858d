/*
 * Joins the documents folder and a fixed subfolder, creating missing levels.
 */
#include "frame/UFileHelpers.h"

#include "frame/base/USystemUtil.h"

#include <QDir>

QString RondeloDocumentsFolder()
{
    const QString folder = GetDocumentsFolder() + QStringLiteral("/Rondelo");
    QDir().mkpath(folder);
    return folder;
}
