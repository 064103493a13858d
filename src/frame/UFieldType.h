/*
 * Defines the field types shared by table structures and the database access layer, with stateless
 * functions that name a type and sort it into dates or numbers. The functions are inline, so
 * several source files can include them without a clash at link time. A new enumerator needs a
 * case in FieldTypeName, and one in the date or number group if it belongs there; otherwise both
 * groups answer false for it.
 */
#pragma once
// The field types a table structure assigns to its fields, named as the type map and the
// field-type texts of a session show them ("ftString").
#include <QString>

// The values follow from the order: ftUnknown is 0, ftString 1, and so on up to ftSingle at 31. A
// value-initialized TFieldType is therefore ftUnknown, and an enumerator inserted in the middle
// shifts every later value.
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

// Header-only, so the database access layer, which does not link the frame, can use it too.

// "ftString" for TFieldType::ftString.
inline QString FieldTypeName(TFieldType type)
{
    // There is no default case, so a compiler that checks enum switches can report an enumerator
    // left without a name.
    switch (type) {
    case TFieldType::ftUnknown: return QStringLiteral("ftUnknown");
    case TFieldType::ftString: return QStringLiteral("ftString");
    case TFieldType::ftSmallint: return QStringLiteral("ftSmallint");
    case TFieldType::ftInteger: return QStringLiteral("ftInteger");
    case TFieldType::ftWord: return QStringLiteral("ftWord");
    case TFieldType::ftBoolean: return QStringLiteral("ftBoolean");
    case TFieldType::ftFloat: return QStringLiteral("ftFloat");
    case TFieldType::ftCurrency: return QStringLiteral("ftCurrency");
    case TFieldType::ftBCD: return QStringLiteral("ftBCD");
    case TFieldType::ftDate: return QStringLiteral("ftDate");
    case TFieldType::ftTime: return QStringLiteral("ftTime");
    case TFieldType::ftDateTime: return QStringLiteral("ftDateTime");
    case TFieldType::ftBytes: return QStringLiteral("ftBytes");
    case TFieldType::ftVarBytes: return QStringLiteral("ftVarBytes");
    case TFieldType::ftAutoInc: return QStringLiteral("ftAutoInc");
    case TFieldType::ftBlob: return QStringLiteral("ftBlob");
    case TFieldType::ftMemo: return QStringLiteral("ftMemo");
    case TFieldType::ftGraphic: return QStringLiteral("ftGraphic");
    case TFieldType::ftFmtMemo: return QStringLiteral("ftFmtMemo");
    case TFieldType::ftWideString: return QStringLiteral("ftWideString");
    case TFieldType::ftLargeint: return QStringLiteral("ftLargeint");
    case TFieldType::ftGuid: return QStringLiteral("ftGuid");
    case TFieldType::ftTimeStamp: return QStringLiteral("ftTimeStamp");
    case TFieldType::ftFMTBcd: return QStringLiteral("ftFMTBcd");
    case TFieldType::ftFixedWideChar: return QStringLiteral("ftFixedWideChar");
    case TFieldType::ftWideMemo: return QStringLiteral("ftWideMemo");
    case TFieldType::ftLongWord: return QStringLiteral("ftLongWord");
    case TFieldType::ftShortint: return QStringLiteral("ftShortint");
    case TFieldType::ftByte: return QStringLiteral("ftByte");
    case TFieldType::ftExtended: return QStringLiteral("ftExtended");
    case TFieldType::ftTimeStampOffset: return QStringLiteral("ftTimeStampOffset");
    case TFieldType::ftSingle: return QStringLiteral("ftSingle");
    }
    // Reached only by a value that matches no enumerator, such as 40 cast to TFieldType; it is
    // named as unknown so that the function still returns a text.
    return QStringLiteral("ftUnknown");
}

// Date, time, date-time and time-stamp types.
inline bool IsDateFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftDate:
    // A time without a day counts as a date type here too.
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftTimeStampOffset:
        return true;
    // Only the declared type decides: an ftString field holding date texts answers false.
    default:
        return false;
    }
}

// Whole and decimal number types: the ones a text file may write without quotes.
inline bool IsNumberFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    // An auto-increment field holds whole numbers, so it is grouped with them.
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftShortint:
        return true;
    // Text, date and binary types end here, and so does ftBoolean.
    default:
        return false;
    }
}
