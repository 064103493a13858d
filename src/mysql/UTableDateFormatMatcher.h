#pragma once
// Decides the date fields of a table destination by the live table's field types.
#include "frame/UDateFormatMatcher.h"

class TTableStruct;

class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
    explicit TTableDateFormatMatcher(TTableStruct *tableStruct) : FTableStruct(tableStruct) {}

    IDateFormatParser *GetParser() override;
    bool IsEnabled() override { return true; }
    bool IsDateField(const QString &fieldName) override;

private:
    TTableStruct *FTableStruct;  // not owned
};
