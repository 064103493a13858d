#pragma once
// The destination side of a session: the mapped field names with their date formats and null
// texts, and the writer the run writes to. The table destination derives from it.
#include "frame/UDataConvertModel.h"

#include <QStringList>
#include <memory>

class TDataWriter;
class TDateFormatMatcher;

// One mapped destination field, as the field map and the session file give it.
struct TDestItemInfo {
    QString FieldName;
    QString DateFormat;
    QString NullValue;
    bool Flagged = false;
};

void ClearDestItemInfo(TDestItemInfo &info);

class TDestOptions : public TDataConvertModel {
public:
    TDestOptions();
    ~TDestOptions() override;

    // Field names, date formats and null values equal; the set flags are not compared.
    bool IsEqual(const TDataConvertModel &other) const override;

    virtual std::unique_ptr<TDataWriter> CreateDataWriter() = 0;
    virtual void FreeDataWriter();
    virtual void ConfigDataWriter() = 0;
    // False for a destination that only creates the table structure.
    virtual bool NeedConvertData() { return true; }
    virtual QString GetDestDescription() = 0;
    virtual QString GetDestName() = 0;
    virtual void InitDefaultItems() = 0;

    // RefreshBeforeRun, then ConfigDataWriter.
    void PrepareConvert();
    // The writer; made on first use.
    TDataWriter *GetDataWriter();
    void ClearItems();
    // A field from the field map: its date format is kept only for a field the matcher calls a date.
    void AddItem(const TDestItemInfo &item);
    // A field from a session file: any date format is kept.
    void AddLoadedItem(const TDestItemInfo &item);
    QString GetFieldName(int position) const;
    QString GetDateFormat(int position) const;
    QString GetNullValue(int position) const;
    bool IsFieldFlagged(int position) const;
    int GetItemCount() const { return FieldNames.size(); }
    TDateFormatMatcher *GetDateFormatMatcher() const { return DateFormatMatcher.get(); }

    QStringList FieldNames;
    QStringList DateFormats;   // field=format
    QStringList NullValues;    // field=text standing for NULL
    QStringList FlaggedNames;
    // Set by the N-to-1 item map: this item is one of several written into one destination.
    bool InSet = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;
    // Set by an item map that writes each source item into its own destination item: the
    // destination item this run writes, and that the options were pointed at it.
    QString ItemReference;
    bool ItemMarked = false;

protected:
    // Brings the options up to date before a run: AfterLoad, unless the destination knows that what
    // it would read is what it read a moment ago.
    virtual void RefreshBeforeRun() { AfterLoad(); }
    void AddItem(const TDestItemInfo &item, bool askMatcher);

    std::unique_ptr<TDataWriter> DataWriter;
    // Supplied by the subclass; the base one enables no field.
    std::unique_ptr<TDateFormatMatcher> DateFormatMatcher;
};
