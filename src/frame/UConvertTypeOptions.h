#pragma once
// The session's convert type ("ExcelToTable", "ExcelSetToTable"): source type, destination type
// and source store type. A type whose name contains "Set" is a set of items of the type before it.
#include "frame/UDataConvertModel.h"

#include <memory>

class TConvertTypeOptions : public TDataConvertModel {
public:
    void SaveToFile(const QString &fileName, const QString &section) override;
    void LoadFromFile(const QString &fileName, const QString &section) override;
    bool IsEqual(const TDataConvertModel &other) const override;

    // Source type before the first "To", destination type after it.
    static std::unique_ptr<TConvertTypeOptions> CreateFromConvertType(const QString &convertType);
    // The keys of the file's session section; none when the section or either type is missing.
    static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const QString &fileName);
    void LoadSourceStoreType(const QString &fileName);
    std::unique_ptr<TConvertTypeOptions> Clone() const;

    static bool IsSetType(const QString &typeName);
    static QString GetSetItemType(const QString &typeName);
    static QString GetItemsWord(const QString &typeName);
    bool Is1To1() const;
    bool IsNTo1() const;
    bool IsNToN() const;
    QString GetDescriptionText() const;

    QString ConvertType;
    QString SourceType;
    QString DestType;
    QString SourceStoreType;
};
