/*
 * Answers date questions from the table structure it is given; without one, there is no parser and
 * no date field.
 */
#include "mysql/UTableDateFormatMatcher.h"

#include "frame/UTableStruct.h"

IDateFormatParser *TTableDateFormatMatcher::GetParser()
{
    return FTableStruct ? FTableStruct->GetDateFormatParser() : nullptr;
}

bool TTableDateFormatMatcher::IsDateField(const QString &fieldName)
{
    return FTableStruct && IsDateFieldType(FTableStruct->GetFieldType(fieldName));
}
