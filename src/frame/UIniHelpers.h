#pragma once
// The session-file access every option model shares: the file is opened under its absolute path,
// so a relative session name read from another folder still finds its keys.
#include "frame/base/UMyIniFile.h"

#include <QFileInfo>

inline TMyIniFile SessionIniFile(const QString &fileName)
{
    return TMyIniFile(QFileInfo(fileName).absoluteFilePath());
}
