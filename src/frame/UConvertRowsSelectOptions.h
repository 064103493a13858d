#pragma once
// The row window of a session: load all rows, or "LoadRows" rows after skipping "SkipRows".
#include "frame/UDataConvertModel.h"

class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    // Only "part", in any letter case, selects a window; anything else loads every row.
    bool IsPartRows() const;

    QString LoadRowsType;  // "All" or "Part"
    int LoadRows = 0;
    int SkipRows = 0;
};
