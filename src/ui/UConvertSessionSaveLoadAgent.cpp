/*
 * Moves a session between the pages, memory and a file with the help of the form mapper and a
 * session manager. Saving copies the pages into the session before the manager writes it; loading
 * fills the session first and then the pages. SetSession must come before any of these, as the
 * session pointer is used untested.
 */
#include "ui/UConvertSessionSaveLoadAgent.h"

#include "frame/UConvertApp.h"
#include "frame/UConvertSession.h"
#include "frame/USessionManager.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "ui/UConvertSessionFormMapper.h"

TSessionManager &TConvertSessionSaveLoadAgent::Manager() const
{
    TSessionManager *manager = FManager ? FManager : TConvertApp::GetApp()->GetSessionManager();
    if (!manager)
        throw Exception(QStringLiteral("No session manager"));
    return *manager;
}

bool TConvertSessionSaveLoadAgent::AskSave()
{
    bool result = true;
    try {
        // ConfirmSave is handed the session, not the pages, so the pages' edits have to be copied
        // into it first.
        FMapper.SaveAll();
        if (!Manager().ConfirmSave(*FSession))
            return true;
        result = FMapper.ValidateAll();
        if (result)
            Manager().SaveAs(*FSession);
    } catch (const std::exception &error) {
        TLog::GetGlobalLogger()->Debug(QStringLiteral("Save session on close: ") + QString::fromUtf8(error.what()));
    }
    return result;
}

bool TConvertSessionSaveLoadAgent::Save()
{
    if (!FMapper.ValidateAll())
        return false;
    FMapper.SaveAll();
    return Manager().SaveAs(*FSession);
}

void TConvertSessionSaveLoadAgent::Load(const QString &fileName)
{
    FSession->LoadFromFile(fileName);
    FMapper.LoadAll();
}
