#include "frame/UTaskSession.h"

#include "frame/base/ULog.h"

#include <QFile>
#include <QFileInfo>

QString TTaskSession::RecentListKey(const QString &recentListName)
{
    return QStringLiteral("Software\\Korvanta\\Rondelo\\") + recentListName;
}

void TTaskSession::SaveToFile(const QString &fileName)
{
    FFileName = fileName;
    if (QFileInfo::exists(fileName)) {
        // The copy keeps the file's permissions: a session that holds a logon stays private.
        const QString backup = fileName + QStringLiteral(".bak");
        QFile::remove(backup);
        if (QFile::copy(fileName, backup))
            QFile::setPermissions(backup, QFile::permissions(fileName));
        else
            TLog::GetGlobalLogger()->Debug(QStringLiteral("Cannot copy session file to ") + backup);
    }
    FRecentFileList.Add(fileName);
}

void TTaskSession::LoadFromFile(const QString &fileName)
{
    FFileName = fileName;
    FRecentFileList.Add(fileName);
}

void TTaskSession::SetFileSetting(const TSessionFileSetting &setting)
{
    FRecentFileList.SetKey(setting.RecentListName.isEmpty() ? QString() : RecentListKey(setting.RecentListName));
    FFilter = setting.Filter;
    FDefaultExt = setting.DefaultExt;
    FSessionKind = setting.SessionKind;
}

bool TTaskSession::IsModified()
{
    if (FFileName.isEmpty())
        return true;
    try {
        std::unique_ptr<TTaskSession> saved = CreateEmpty();
        saved->LoadFromFile(FFileName);
        return !saved->IsEqual(*this);
    } catch (const std::exception &e) {
        TLog::GetGlobalLogger()->Debug(QStringLiteral("Cannot reload session file ") + FFileName +
                                       QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return true;
    }
}

QString TTaskSession::GetDescription()
{
    return FFileName.isEmpty() ? Describe() : FFileName;
}
