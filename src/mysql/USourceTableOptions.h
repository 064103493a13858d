#pragma once
// The table of a database source, with copies of its schema and of the view switch.
#include "frame/UDataConvertModel.h"

class TSourceTableOptions : public TDataConvertModel {
public:
    // Key "SourceTable" (older files: "Table").
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    QString Describe() override;

    QString TableName;
    QString Schema;
    bool ShowViews = false;
};
