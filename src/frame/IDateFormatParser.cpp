/*
 * Holds one process-wide factory pointer, through which every parser request passes.
 */
#include "frame/IDateFormatParser.h"

namespace {
TDateFormatParserFactory GDateFormatParserFactory = nullptr;
}

void SetDateFormatParserFactory(TDateFormatParserFactory factory)
{
    // A later call replaces the earlier factory.
    GDateFormatParserFactory = factory;
}

std::unique_ptr<IDateFormatParser> CreateDateFormatParser(const QString &dbKindName)
{
    if (!GDateFormatParserFactory)
        return nullptr;
    return GDateFormatParserFactory(dbKindName);
}
