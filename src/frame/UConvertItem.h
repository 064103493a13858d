#pragma once
// One source-to-destination unit of work: the item's options (borrowed from the session), the
// reader and writer they make, and the item's bad-rows file.
#include "frame/IConvertItem.h"
#include "frame/base/UObject.h"

#include <memory>

class TSourceOptions;
class TDestOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TPartRowDataReader;

class TConvertItem : public TObject, public IConvertItem {
public:
    TConvertItem();
    ~TConvertItem() override;

    // Points the item at the options of the item about to run (the session's ConfigOne).
    void Configure(TSourceOptions *sourceOptions, TDestOptions *destOptions, TConvertRowsSelectOptions *rowsSelect,
                   TConvertMiscOptions *miscOptions, bool multiItem);

    void Prepare() override;
    void DoAfterDataReaderOpen() override;
    TDataReader *GetDataReader() override { return FDataReader; }
    TDataWriter *GetDataWriter() override { return FDataWriter; }
    TBadFileCreator *GetBadFileCreator() override { return FBadFileCreator.get(); }
    int GetErrorsToAllow() override;
    bool IsDestInSet() override;
    bool IsDestFirstItem() override;
    bool IsDestLastItem() override;
    TSampleFindings GetPrepareFindings() override { return FPrepareFindings; }

    bool NeedConvertData();
    // Wraps the reader in the row window when "LoadRowsType" is "part"; raises when the window
    // would start past the source's last row.
    void ConfigDataReaderWithConvertRowsSelectOptions();

    TSourceOptions *GetSourceOptions() const { return FSourceOptions; }
    TDestOptions *GetDestOptions() const { return FDestOptions; }
    bool IsMultiItem() const { return FMultiItem; }

private:
    // Where the sample was read: the workbook's full path, or the description of a source that
    // is no file.
    QString SamplePlace() const;

    TSourceOptions *FSourceOptions = nullptr;
    TDestOptions *FDestOptions = nullptr;
    TConvertRowsSelectOptions *FRowsSelect = nullptr;
    TConvertMiscOptions *FMiscOptions = nullptr;
    bool FMultiItem = false;
    TDataReader *FDataReader = nullptr;  // belongs to the source options, or is FRowWindowReader
    TDataWriter *FDataWriter = nullptr;  // belongs to the destination options
    std::unique_ptr<TPartRowDataReader> FRowWindowReader;
    std::unique_ptr<TBadFileCreator> FBadFileCreator;
    TSampleFindings FPrepareFindings;
};
