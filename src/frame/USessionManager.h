#pragma once
// Asks whether a changed session should be saved, and saves a session under a name the user
// picks, optionally going on to the batch-file dialog. The questions and the save dialog are the
// window library's; it installs them through TSessionDialogs.
#include "frame/base/UObject.h"

#include <QString>
#include <functional>

class TBatchFileCreator;
class TTaskSession;

// What the "Save Session" dialog is opened with and what it answers.
struct TSessionSaveRequest {
    QString FileName;      // preset, and the chosen name when confirmed
    QString Filter;
    QString DefaultExt;
    QString Description;   // "Save Session (<description>)"
    bool MakeBatch = false;  // closed with "Save && Make Batch File"
};

struct TSessionDialogs {
    // A Yes/No question; true for Yes.
    std::function<bool(const QString &text)> ConfirmYesNo;
    // The save dialog; true when confirmed.
    std::function<bool(TSessionSaveRequest &request)> ShowSaveDialog;
};

class TSessionManager : public TObject {
public:
    static void SetDialogs(TSessionDialogs dialogs);

    void SetBatchFileCreator(TBatchFileCreator *creator) { FBatchFileCreator = creator; }
    // True when the session is not blank, has changed and the user answers Yes.
    bool ConfirmSave(TTaskSession &session);
    // True when the session was saved (a cancelled dialog saves nothing and answers false).
    bool SaveAs(TTaskSession &session);

private:
    TBatchFileCreator *FBatchFileCreator = nullptr;  // not owned
};
