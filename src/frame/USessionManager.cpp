/*
 * Decides whether a session should be saved and carries a save through, asking the user through
 * functions held in one program-wide slot. ConfirmSave asks and saves nothing; SaveAs runs the
 * dialog, writes the file and may hand it on to the batch-file creator. SetDialogs has to come
 * before either needs to ask, since an empty slot makes them throw.
 */
#include "frame/USessionManager.h"

#include "frame/UBatchFileCreator.h"
#include "frame/UTaskSession.h"
#include "frame/base/UException.h"

#include <QFileInfo>

namespace {

TSessionDialogs &Dialogs()
{
    // Built at its first use, so it is ready even for a call made during static initialisation.
    static TSessionDialogs dialogs;
    return dialogs;
}

} // namespace

void TSessionManager::SetDialogs(TSessionDialogs dialogs)
{
    Dialogs() = std::move(dialogs);
}

bool TSessionManager::ConfirmSave(TTaskSession &session)
{
    if (session.IsBlank() || !session.IsModified())
        return false;
    if (!Dialogs().ConfirmYesNo)
        throw Exception(QStringLiteral("The save question is not available in this program."));
    return Dialogs().ConfirmYesNo(QStringLiteral("Save changed session now?\r\n") + session.GetDescription());
}

bool TSessionManager::SaveAs(TTaskSession &session)
{
    if (!Dialogs().ShowSaveDialog)
        throw Exception(QStringLiteral("The save dialog is not available in this program."));
    TSessionSaveRequest request;
    request.FileName = session.GetFileName();
    request.Filter = session.GetFilter();
    request.DefaultExt = session.GetDefaultExt();
    request.Description = QStringLiteral("Save Session (") +
                          session.GetDescription().replace(QStringLiteral("\r\n"), QStringLiteral("  ")) +
                          QLatin1Char(')');
    if (!Dialogs().ShowSaveDialog(request) || request.FileName.isEmpty())
        return false;
    session.SaveToFile(request.FileName);
    // The answer rests on the file being on disk under the session's own name, asked again after
    // saving.
    if (!QFileInfo::exists(session.GetFileName()))
        return false;
    if (request.MakeBatch && FBatchFileCreator)
        FBatchFileCreator->ExecuteForSession(session.GetFileName());
    return true;
}
