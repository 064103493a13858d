#pragma once
// A source page that also shows the source's data: the source package of the wrapped type, then an
// optional grid for the data.
#include "ui/UConvertPartUIPackages.h"

#include <memory>

class QTableWidget;

class TShowDataSourceUIPackage : public TSourceUIPackage {
public:
    explicit TShowDataSourceUIPackage(const QString &sourceType);
    ~TShowDataSourceUIPackage() override;

    void Install(QWidget *form) override;

    TPartUIPackage *Inner() const { return FInner.get(); }
    QTableWidget *grdData = nullptr;  // optional

private:
    std::unique_ptr<TPartUIPackage> FInner;
};
