#pragma once
// Moves the workbook source page to and from the spreadsheet source options: file, sheet, header.
#include "ui/URoleControllers.h"

class TExcelSourceOptions;
class TExcelSourceView;

class TExcelSourceController : public TSourceController {
public:
    void InitUI() override;
    void SetModel(TDataConvertModel *model) override;
    void DoSaveSessionOptions() override;
    void DoLoadSessionOptions() override;
    void SetDataFile(const QString &fileName) override;
    TExcelSourceView *View() const;

private:
    TExcelSourceOptions *FOptions = nullptr;
    // The "Sheet" text the session file gave and the sheet the page showed for it: while the page
    // shows that sheet the text stays ("" is each workbook's first sheet, "ALL" is shown as "All").
    QString FLoadedSheet;
    QString FShownSheet;
};

// The source set of a one-workbook session: its only sub-controller is the item's source controller.
class T1ItemSourceSetController : public TSourceSetController {
public:
    explicit T1ItemSourceSetController(const QString &itemType);
    ~T1ItemSourceSetController() override;
    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    TSourceController *ItemController() const { return FItem.get(); }

protected:
    TSourceController *ItemSourceController() const override { return FItem.get(); }

private:
    std::unique_ptr<TSourceController> FItem;
};
