#pragma once
// Line counts of files, kept until the file's last-write time changes. Safe from several threads.
#include <QString>

class TFileLineCountCache {
public:
    static qint64 GetLineCount(const QString &fileName);
};
