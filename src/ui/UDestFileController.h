#pragma once
// A file destination's own controls: the file edit (which may be absent) and the encoding combo,
// and the controller that moves them to and from a TDestFileOptions.
#include "ui/UDataConvertController.h"
#include "ui/UDataConvertView.h"

class QComboBox;
class TDestFileOptions;
class TDestFileUIPackage;
class TFileNameEdit;

// What a file type sets on the file edit: the extension and the dialog filter ("Text|*.txt").
struct TFileTypeInfo {
    QString DefaultExt;
    QString Filter;  // empty: the edit's filter stays as it was
};

class TDestFileView : public TDataConvertView {
public:
    explicit TDestFileView(const TDestFileUIPackage &package);

    // True without a file edit; otherwise the file must exist or be creatable. A refusal shows its
    // message and focuses the edit.
    bool Validate() override;
    // The edit follows the type: default extension, filter, and the extension of the name.
    void SetFileType(const QString &fileType);
    // The name cleaned of characters a file name cannot hold, in the current file's folder (or
    // the documents folder), with the default extension.
    void SetFileNameFromSource(const QString &name);

    bool HasFileEdit() const { return FFile != nullptr; }
    QString GetFileName() const;
    void SetFileName(const QString &fileName);
    QString GetEncoding() const;
    // Selects the combo's item of exactly that text; another text leaves the combo as it was.
    void SelectEncoding(const QString &encoding);
    const QString &GetDefaultExt() const { return FDefaultExt; }

    static TFileTypeInfo FileTypeInfo(const QString &fileType);
    // "*", "\", "/" and "|" made "_", double quotes removed, lower case.
    static QString CleanFileName(const QString &name);
    // "Text file (*.txt)|*.txt" as the file dialog writes it: "Text file (*.txt)".
    static QString DialogFilter(const QString &pipeFilter);

private:
    TFileNameEdit *FFile;
    QComboBox *FEncoding;
    QString FDefaultExt;
};

class TDestFileController : public TDataConvertController {
public:
    // After the view is made, a model without a file takes the view's file name.
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;

    void SetFileType(const QString &fileType);
    void SetFileNameFromSource(const QString &name);

    TDestFileView *View() const { return static_cast<TDestFileView *>(FView.get()); }
    TDestFileOptions *Options() const { return FOptions; }

private:
    TDestFileOptions *FOptions = nullptr;
};
