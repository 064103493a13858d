#pragma once
// What the record loop asks of the convert item it runs: the item prepares its reader and writer
// (and the row window), checks the opened reader against the writer, and tells where its
// destination stands in a set of items written into one destination.
#include "frame/USampleFindings.h"

#include <QString>
#include <QStringList>

class TDataReader;
class TDataWriter;
class TBadFileCreator;

class IConvertItem {
public:
    virtual ~IConvertItem() = default;

    // Makes the reader and the writer of the item; raises what the options' preparation raises.
    virtual void Prepare() = 0;
    // After the reader is open: binds the bad-rows file to it and checks the column counts.
    virtual void DoAfterDataReaderOpen() = 0;
    virtual TDataReader *GetDataReader() = 0;
    virtual TDataWriter *GetDataWriter() = 0;
    virtual TBadFileCreator *GetBadFileCreator() = 0;
    // The run options' "ErrorsToAllow"; 0 or less means no limit.
    virtual int GetErrorsToAllow() = 0;
    // The destination is written by several items (a folder into one table) ...
    virtual bool IsDestInSet() = 0;
    // ... and this is the first / the last of them.
    virtual bool IsDestFirstItem() = 0;
    virtual bool IsDestLastItem() = 0;
    // Lines the preparation has for the user before the first row (a date format not detected).
    virtual TSampleFindings GetPrepareFindings() { return {}; }
};
