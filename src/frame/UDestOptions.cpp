/*
 * Holds the mapped fields of a destination and the writer for its run. FieldNames gives the order;
 * formats, null texts and flags are stored by field name, so a lookup by position first finds the
 * name and then its value. The writer is made on first request and kept until FreeDataWriter drops
 * it.
 */
#include "frame/UDestOptions.h"

#include "frame/UDataWriter.h"
#include "frame/UDateFormatMatcher.h"
#include "frame/UTableStruct.h"

void ClearDestItemInfo(TDestItemInfo &info)
{
    info = TDestItemInfo();
}

TDestOptions::TDestOptions() : DateFormatMatcher(std::make_unique<TDateFormatMatcher>()) {}

// Defined here because the unique_ptr members need the complete writer and matcher types to delete
// them.
TDestOptions::~TDestOptions() = default;

namespace {

// What a session file keeps of "name=value" entries: one without a value is not written, so the
// field map's "due=" for a date field without a format reads back as no entry at all.
QStringList EntriesWithValues(const QStringList &entries)
{
    QStringList kept;
    for (const QString &entry : entries) {
        const int equals = entry.indexOf(QLatin1Char('='));
        // For "due=" the sign is at 3 and the size is 4, so 3 + 1 < 4 fails and the entry is
        // dropped; "due=x" passes, and so does an entry without "=".
        if (equals < 0 || equals + 1 < entry.size())
            kept << entry;
    }
    return kept;
}

}  // namespace

bool TDestOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *dest = dynamic_cast<const TDestOptions *>(&other);
    // Comparing the filtered lists lets options still equal their reloaded copy, which has lost
    // the entries without a value.
    return dest && FieldNames == dest->FieldNames &&
           EntriesWithValues(DateFormats) == EntriesWithValues(dest->DateFormats) &&
           EntriesWithValues(NullValues) == EntriesWithValues(dest->NullValues);
}

void TDestOptions::FreeDataWriter()
{
    DataWriter.reset();
}

void TDestOptions::PrepareConvert()
{
    // The refresh comes first because the writer is configured from the options it brings up to
    // date.
    RefreshBeforeRun();
    ConfigDataWriter();
}

TDataWriter *TDestOptions::GetDataWriter()
{
    if (!DataWriter)
        DataWriter = CreateDataWriter();
    return DataWriter.get();
}

void TDestOptions::ClearItems()
{
    FieldNames.clear();
    DateFormats.clear();
    NullValues.clear();
    FlaggedNames.clear();
}

void TDestOptions::AddItem(const TDestItemInfo &item)
{
    AddItem(item, true);
}

void TDestOptions::AddLoadedItem(const TDestItemInfo &item)
{
    AddItem(item, false);
}

void TDestOptions::AddItem(const TDestItemInfo &item, bool askMatcher)
{
    FieldNames << item.FieldName;
    // From the field map a date field is recorded even with an empty format. A session entry is
    // judged by its format alone, so loading does not depend on the matcher.
    const bool keepDateFormat = askMatcher
        ? !item.FieldName.isEmpty() && DateFormatMatcher && DateFormatMatcher->IsDateField(item.FieldName)
        : !item.DateFormat.isEmpty();
    if (keepDateFormat)
        SetValueOfName(DateFormats, item.FieldName, item.DateFormat);
    if (!item.NullValue.isEmpty())
        SetValueOfName(NullValues, item.FieldName, item.NullValue);
    if (item.Flagged)
        FlaggedNames << item.FieldName;
}

QString TDestOptions::GetFieldName(int position) const
{
    // A position out of range gives an empty name, not a failure.
    return FieldNames.value(position);
}

QString TDestOptions::GetDateFormat(int position) const
{
    return ValueOfName(DateFormats, GetFieldName(position));
}

QString TDestOptions::GetNullValue(int position) const
{
    return ValueOfName(NullValues, GetFieldName(position));
}

bool TDestOptions::IsFieldFlagged(int position) const
{
    return FlaggedNames.contains(GetFieldName(position));
}
