#pragma once
// The folder page: the folder and mask are only counted when the user asks for a preview (a hint
// next to the Preview button says so after every change), because scanning a large folder tree on
// every keystroke would stall the page. A preview that finds files reports the change, which opens
// the folder's first workbook on the next page.
#include "ui/UDataConvertView.h"

#include <memory>

class QTimer;
class TFolderChoiceUIPackage;
class TFolderScanner;

class TFolderChoiceView : public TDataConvertView {
public:
    explicit TFolderChoiceView(const TFolderChoiceUIPackage &package);
    ~TFolderChoiceView() override;

    QString GetFolder() const;
    // An empty folder is refused with a message; the edit keeps its text.
    void SetFolder(const QString &folder);
    QString GetFilter() const;
    void SetFilter(const QString &filter);
    bool GetRecursive() const;
    void SetRecursive(bool recursive);
    bool GetFileNameAsColumn() const;
    void SetFileNameAsColumn(bool on);
    bool GetWithoutExt() const;
    void SetWithoutExt(bool on);
    bool GetMoveFiles() const;
    void SetMoveFiles(bool on);
    QString GetMoveToFolder() const;
    void SetMoveToFolder(const QString &folder);
    void SetFileCount(int count);
    void SetFirstFileText(const QString &text);
    bool Validate() override;

    // The count of the last preview; 0 until one ran since the last change.
    int ScannedCount() const;
    bool HintShowing() const;

    // How long the hint next to the Preview button stays.
    static constexpr int HintMilliseconds = 5000;

private:
    void FolderChange();
    void Preview();
    void ShowHint(const QString &text);
    void CancelHint();

    const TFolderChoiceUIPackage &FPackage;
    std::unique_ptr<TFolderScanner> FScanner;
    std::unique_ptr<QTimer> FHintTimer;
};
