#pragma once
// The destination controller of a file destination: the file's own controller and the export
// controller of the file's format under it. The file is named after the source; the export
// settings can change the file type, which the file name follows.
#include "ui/URoleControllers.h"

#include <functional>
#include <memory>

class TDestFileController;
class TFileDestOptions;
class TFileExportController;

class TFileDestController : public TDestController {
public:
    explicit TFileDestController(const QString &destType);
    // For a format whose export controller is at hand already.
    TFileDestController(const QString &destType, std::unique_ptr<TFileExportController> exportController);
    ~TFileDestController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    void OnSourceChanged() override;
    // Spreadsheets and web pages open in the program the desktop associates with them; other
    // files are shown in the file viewer.
    void ViewDestData() override;

    TDestFileController *FileController() const { return FFile.get(); }
    TFileExportController *ExportController() const { return FExport.get(); }

    // How a file is shown; tests and unattended runs replace them.
    static std::function<void(const QString &)> FileViewer;
    static std::function<void(const QString &)> ShellOpener;

private:
    void FileChanged(QObject *sender);
    void ExportChanged(QObject *sender);
    QString DestFile() const;

    QString FDestType;
    std::unique_ptr<TDestFileController> FFile;
    std::unique_ptr<TFileExportController> FExport;
    TFileDestOptions *FOptions = nullptr;
};
