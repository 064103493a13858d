/*
 * Takes the item count from the source set, 0 without one.
 */
#include "frame/UItemMapOptions.h"

#include "frame/USourceSetOptions.h"

int TItemMapOptions::GetItemCount()
{
    return SourceSet ? SourceSet->GetItemCount() : 0;
}
