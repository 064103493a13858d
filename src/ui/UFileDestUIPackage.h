#pragma once
// The page part of a file destination: the file's own controls and the export settings of its
// format (the session object factory's package for the destination type).
#include "ui/UDestFileUIPackage.h"

#include <memory>

class TFileDestUIPackage : public TPartUIPackage {
public:
    explicit TFileDestUIPackage(const QString &destType);
    ~TFileDestUIPackage() override;

    void Install(QWidget *form) override;

    TDestFileUIPackage File;
    TPartUIPackage *Export() const { return FExport.get(); }

private:
    std::unique_ptr<TPartUIPackage> FExport;
};
