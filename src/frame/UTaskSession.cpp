#include "frame/UTaskSession.h"

#include "frame/UApp.h"
#include "frame/base/ULog.h"
#include "frame/base/URegUtil.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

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
    AddToRecentList(fileName);
}

void TTaskSession::LoadFromFile(const QString &fileName)
{
    FFileName = fileName;
    AddToRecentList(fileName);
}

void TTaskSession::AddToRecentList(const QString &fileName)
{
    if (TApp::IsGUI()) {
        FRecentFileList.Add(fileName);
        return;
    }
    // Only the window's menu reads the list: a run from the command line or cron whose settings
    // folder cannot be written (no home, a read-only home) says so once and imports all the same.
    try {
        FRecentFileList.Add(fileName);
    } catch (const ERegistryException &e) {
        static std::once_flag warned;
        std::call_once(warned, [&e] {
            TLog::GetGlobalLogger()->Warn(QStringLiteral("The list of recent sessions was not updated: ") + e.Message());
        });
    }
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
