#pragma once
// Joins the pages to the session manager's save dialogs: asks to save a changed session when the
// Convert page closes, saves on request, and loads a session file into the session and the pages.
#include <QString>

class TConvertSession;
class TConvertSessionFormMapper;
class TSessionManager;

class TConvertSessionSaveLoadAgent {
public:
    explicit TConvertSessionSaveLoadAgent(TConvertSessionFormMapper &mapper) : FMapper(mapper) {}

    void SetSession(TConvertSession *session) { FSession = session; }
    // The session manager asked for the save dialogs; the application's when none is set.
    void SetSessionManager(TSessionManager *manager) { FManager = manager; }
    // Whether the page may close. Only a changed session that the user wants saved but whose
    // pages do not validate keeps it open; an error while saving never does.
    bool AskSave();
    // Whether the session file exists afterwards.
    bool Save();
    void Load(const QString &fileName);

private:
    TSessionManager &Manager() const;

    TConvertSessionFormMapper &FMapper;
    TConvertSession *FSession = nullptr;
    TSessionManager *FManager = nullptr;
};
