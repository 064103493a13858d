#pragma once
// A folder destination: the folder edit and the encoding combo, and the controller that moves them
// to and from a TDestFolderOptions.
#include "ui/UDataConvertView.h"
#include "ui/URoleControllers.h"

class QComboBox;
class TDestFolderOptions;
class TDestFolderUIPackage;
class TFileNameEdit;

class TDestFolderView : public TDataConvertView {
public:
    // Shows the default export folder, created when missing.
    explicit TDestFolderView(const TDestFolderUIPackage &package);

    QString GetFolder() const;
    void SetFolder(const QString &folder);
    QString GetEncoding() const;
    // Selects the combo's item of exactly that text; another text leaves the combo as it was.
    void SelectEncoding(const QString &encoding);

private:
    TFileNameEdit *FFolder;
    QComboBox *FEncoding;
};

class TDestFolderController : public TDestController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    // Opens the folder in the desktop's file manager.
    void ViewDestData() override;

    TDestFolderView *View() const { return static_cast<TDestFolderView *>(FView.get()); }

private:
    TDestFolderOptions *FOptions = nullptr;
};
