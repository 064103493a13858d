#pragma once
// The base of saved sessions: the file name, the recent-file list in the registry, and the
// ".bak" copy of the previous file on every save.
#include "frame/URecentFileList.h"
#include "frame/USessionFileSetting.h"
#include "frame/base/UObject.h"

#include <QString>
#include <memory>

class TTaskSession : public TObject {
public:
    // Copies an existing file to <file>.bak, puts the name on the recent-file list, then writes.
    virtual void SaveToFile(const QString &fileName);
    // Remembers the name and puts it on the recent-file list; subclasses then read the models.
    virtual void LoadFromFile(const QString &fileName);
    virtual bool IsEqual(TTaskSession &other) = 0;
    // All settings into the file, without ".bak" copy and without touching the recent-file list.
    virtual void WriteToFile(const QString &fileName) = 0;
    virtual bool IsBlank() = 0;
    virtual std::unique_ptr<TTaskSession> CreateEmpty() = 0;
    virtual QString Describe() = 0;

    void SetFileSetting(const TSessionFileSetting &setting);
    // True without a file, or when the file no longer loads into an equal session (a file that
    // cannot be read back counts as changed).
    bool IsModified();
    // The file name when there is one, else Describe.
    QString GetDescription();

    const QString &GetFileName() const { return FFileName; }
    const QString &GetFilter() const { return FFilter; }
    const QString &GetDefaultExt() const { return FDefaultExt; }
    const QString &GetSessionKind() const { return FSessionKind; }
    TRecentFileList &GetRecentFileList() { return FRecentFileList; }

    // Registry key holding the recent-file lists.
    static QString RecentListKey(const QString &recentListName);

protected:
    TRecentFileList FRecentFileList;
    QString FFilter;
    QString FDefaultExt;
    QString FSessionKind;
    QString FFileName;

private:
    // Puts the file on the recent-file list. In a window a list that cannot be written is an error;
    // elsewhere it is a warning, given once per process, since only the window reads the list.
    void AddToRecentList(const QString &fileName);
};
