#pragma once
// What the table structure asks of a date-format parser when it designs fields from a source
// sample. The date recognition fills it (the plain parser, and a database-specific one per
// destination kind); the table structure only holds it.
#include "frame/USampleRows.h"

#include <QString>
#include <QStringList>
#include <memory>

// The date layout a sample column's text values (empty ones and "N/A" left out) are read with,
// and how well the sample bears it out.
struct TColumnLayout {
    QString Format;           // a layout name; "Cannot Detect" when no value fits any layout
    QString DBFormat;         // the destination's notation of it (its default format without one)
    bool FitsEvery = false;   // every value fits Format
    // No other layout that fits every value reads year, month and day in another order.
    bool Decided = true;
    QStringList Misfits;      // up to two values that do not fit Format, in sample order
};

class IDateFormatParser {
public:
    virtual ~IDateFormatParser() = default;
    // The layout name of a sample column ("CANNOT DETECT" when none is found).
    virtual QString DetectColumnFormat(const TSampleRows &sample, int column) = 0;
    // The destination's notation of the column's detected layout.
    virtual QString DetectColumnDBFormat(const TSampleRows &sample, int column) = 0;
    // The column's layout with what the sample shows about it.
    virtual TColumnLayout DetectColumnLayout(const TSampleRows &sample, int column)
    {
        TColumnLayout layout;
        layout.Format = DetectColumnFormat(sample, column);
        layout.DBFormat = DetectColumnDBFormat(sample, column);
        layout.FitsEvery = true;
        return layout;
    }
    // The destination's notation of a layout name.
    virtual QString ToDBFormat(const QString &formatName) = 0;
    // The layout names the field map offers for a date field.
    virtual QStringList GetFormatNames() { return {}; }
};

// Makes the parser for a destination kind: the plain parser for an empty kind name, the
// database-specific one otherwise. Installed once at start-up by the code that owns the parsers.
using TDateFormatParserFactory = std::unique_ptr<IDateFormatParser> (*)(const QString &dbKindName);

void SetDateFormatParserFactory(TDateFormatParserFactory factory);
// The installed factory's parser; none while no factory is installed (date detection then finds
// no date column and every other field-type decision still runs).
std::unique_ptr<IDateFormatParser> CreateDateFormatParser(const QString &dbKindName);
