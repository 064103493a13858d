#pragma once
// Turns the display text of one source value into the value bound for its destination field, by the
// field's class: SQL NULL for "null", "(null)" and the field's null value; dates prepared for the
// statement's str_to_date; numbers normalised from the locale's notation and bound exactly (whole
// numbers as 64-bit integers, others as decimal text, never through a double); booleans as 0/1 or
// their integer; large objects and texts as they are. The SQL-file writer's literals follow the
// same rules, so a file replayed gives the rows the database path stores.
#include "mysql/UBoundValue.h"
#include "mysql/UCellValueText.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TSqlCreator;

class TFieldValueConverter {
public:
    // Classifies the first fieldCount fields of the creator, which has run Prepare.
    void Prepare(TSqlCreator *creator, int fieldCount);
    // Where the source text of a converted value can be read back from, for a failing row: only
    // from a copy kept of it, from the bound bytes (the text itself, not empty and in ASCII), or
    // from the bound integer (its decimal digits as a number is written, no leading zero).
    enum TSourceText : char { stCopyNeeded, stBoundText, stBoundInteger };
    // The text read back from a value for which Convert answered stBoundText or stBoundInteger.
    static QString SourceTextOf(const TBoundValue &value, TSourceText kept);

    // Raises EConvertError for a value the field cannot take (a boolean or number that does not read).
    TSourceText Convert(int index, const QString &text, TBoundValue &value);
    // Whether field `index` takes a cell's value rather than its text (a number or date column).
    bool TakesCellValue(int index) const { return FTargets[size_t(index)].Kind != TCellTarget::ctNone; }
    // The value of field `index` from a cell's value; `text`, the cell's display text, is what a
    // failing row keeps, and the field's null text still gives NULL. A value the field does not
    // take as such (see WriteCellValueText) goes as the text does.
    TSourceText ConvertCell(int index, const QString &text, const TCellValue &cell, TBoundValue &value);

private:
    enum TFieldClass { fcText, fcBinary, fcDate, fcInteger, fcDecimal, fcBoolean };

    TSourceText ConvertNumber(int index, TFieldClass fieldClass, const QString &text, TBoundValue &value);

    TSqlCreator *FCreator = nullptr;
    std::vector<TFieldClass> FClasses;
    std::vector<std::optional<QString>> FNullValues;  // upper-cased, for fields that have one
    // Date fields whose format takes every text as it is: the text is bound without preparing.
    std::vector<char> FDateUnchanged;
    QStringList FNames;
    std::vector<TCellTarget> FTargets;
    TCellValueText FCellText;
};
