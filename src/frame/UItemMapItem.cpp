/*
 * Compares two map rows by selection and both names, case-sensitively.
 */
#include "frame/UItemMapItem.h"

bool TItemMapItem::IsEqual(const TItemMapItem &other) const
{
    return Selected == other.Selected && SourceName == other.SourceName && DestName == other.DestName;
}
