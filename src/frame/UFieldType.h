#pragma once
// The field types a table structure assigns to its fields, named as the type map and the
// field-type texts of a session show them ("ftString").
#include <QString>

enum class TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftWideString,
    ftLargeint,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftTimeStampOffset,
    ftSingle,
};

// "ftString" for TFieldType::ftString.
QString FieldTypeName(TFieldType type);

// Date, time, date-time and time-stamp types.
bool IsDateFieldType(TFieldType type);

// Whole and decimal number types: the ones a text file may write without quotes.
bool IsNumberFieldType(TFieldType type);
