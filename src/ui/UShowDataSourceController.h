#pragma once
// A source controller that wraps the source controller of another type and shows the source's
// sample in a grid after every change of the source.
#include "ui/URoleControllers.h"
#include "ui/USourceDataGridMapper.h"

#include <memory>

class TShowDataSourceController : public TSourceController {
public:
    explicit TShowDataSourceController(const QString &sourceType);
    explicit TShowDataSourceController(std::unique_ptr<TSourceController> inner);
    ~TShowDataSourceController() override;

    void SetModel(TDataConvertModel *model) override;
    void InitUIForSubControllers() override;
    void SetDataFile(const QString &fileName) override;

    TSourceController *InnerController() const { return FInner.get(); }
    TSourceDataGridMapper &Mapper() { return FMapper; }

private:
    void InnerChanged(QObject *sender);

    std::unique_ptr<TSourceController> FInner;
    TSourceDataGridMapper FMapper;
};
