#pragma once
// The whole session's packages: source area, destination area, item map, field map, preview, row
// window, run and run options. The wizards install them page by page; Install puts all on one form.
#include "ui/UUIPackage.h"

#include <memory>

class TConvertTypeOptions;
class TConvertRowsSelectUIPackage;
class TConvertMiscUIPackage;

class TConvertUIPackage : public TUIPackage {
public:
    explicit TConvertUIPackage(const TConvertTypeOptions &options);
    ~TConvertUIPackage() override;

    void Install(QWidget *form) override;

    TPartUIPackage *SourceArea() const { return FSourceArea.get(); }
    TPartUIPackage *DestArea() const { return FDestArea.get(); }
    TPartUIPackage *ItemMap() const { return FItemMap.get(); }
    TPartUIPackage *FieldMap() const { return FFieldMap.get(); }
    TPartUIPackage *Preview() const { return FPreview.get(); }
    TConvertRowsSelectUIPackage *RowsSelect() const { return FRowsSelect.get(); }
    TPartUIPackage *Execute() const { return FExecute.get(); }
    TConvertMiscUIPackage *Misc() const { return FMisc.get(); }

private:
    std::unique_ptr<TPartUIPackage> FSourceArea;
    std::unique_ptr<TPartUIPackage> FDestArea;
    std::unique_ptr<TPartUIPackage> FItemMap;
    std::unique_ptr<TPartUIPackage> FFieldMap;
    std::unique_ptr<TPartUIPackage> FPreview;
    std::unique_ptr<TConvertRowsSelectUIPackage> FRowsSelect;
    std::unique_ptr<TPartUIPackage> FExecute;
    std::unique_ptr<TConvertMiscUIPackage> FMisc;
};
