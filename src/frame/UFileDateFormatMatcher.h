#pragma once
// The date matcher of file destinations: any field may carry a date, and the format written to the
// file is the one detected over the sample, unless detection found none or only a spreadsheet's
// own date cells.
#include "frame/UDateFormatMatcher.h"

class TFileExportOptions;

class TFileDateFormatMatcher : public TDateFormatMatcher {
public:
    explicit TFileDateFormatMatcher(TFileExportOptions &exportOptions) : FExportOptions(exportOptions) {}

    IDateFormatParser *GetParser() override;
    QString DetectFormat(int columnIndex, const TSampleRows &sampleRows) override;
    bool IsEnabled() override { return true; }
    bool IsDateField(const QString &) override { return true; }

    // Empty for "CANNOT DETECT", anything naming "EXCEL" and "yyyymm"; the layout name otherwise.
    static bool IsWritableFormat(const QString &formatName);

private:
    TFileExportOptions &FExportOptions;
};
