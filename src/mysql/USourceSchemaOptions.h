#pragma once
// The schema of a database source and the tables (and, on request, views) it offers.
#include "frame/UDataConvertModel.h"

#include <QStringList>

class TDBDictionary;

class TSourceSchemaOptions : public TDataConvertModel {
public:
    // The source database's dictionary (not owned). The schema starts as the one chosen in the
    // database tree, or the connection's current one, and its table names are read.
    void SetDictionary(TDBDictionary *dictionary);

    // Keys "SourceSchema" (older files: "Schema") and "ShowViews".
    void SaveToFile(const QString &fileName, const QString &section) override;
    // Reads the keys and refills TableNames from the dictionary.
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;
    QString Describe() override;
    void FillTableNames();

    QString Schema;
    bool ShowViews = false;
    QStringList TableNames;

private:
    TDBDictionary *FDictionary = nullptr;
};
