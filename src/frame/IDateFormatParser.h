#pragma once
// What the table structure asks of a date-format parser when it designs fields from a source
// sample. The date recognition fills it (the plain parser, and a database-specific one per
// destination kind); the table structure only holds it.
#include "frame/USampleRows.h"

#include <QString>
#include <QStringList>
#include <memory>

class IDateFormatParser {
public:
    virtual ~IDateFormatParser() = default;
    // The layout name of a sample column ("CANNOT DETECT" when none is found).
    virtual QString DetectColumnFormat(const TSampleRows &sample, int column) = 0;
    // The destination's notation of the column's detected layout.
    virtual QString DetectColumnDBFormat(const TSampleRows &sample, int column) = 0;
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
