#pragma once
// The run options of a session: how many failed rows a run allows, and the run log file.
#include "frame/UDataConvertModel.h"

class TConvertMiscOptions : public TDataConvertModel {
public:
    // A session file written before the key existed allows this many failed rows.
    static constexpr int DefaultErrorsToAllowWhenMissing = 50;

    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    int ErrorsToAllow = 0;  // 0: no limit
    QString LogFile;
};
