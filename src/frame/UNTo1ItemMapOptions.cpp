/*
 * Marks the shared destination's item options for each source file as the run reaches it.
 */
#include "frame/UNTo1ItemMapOptions.h"

#include "frame/UDestOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/USourceSetOptions.h"

void TNTo1ItemMapOptions::PrepareItem(int index)
{
    SourceSet->SelectItem(index);
    TDestOptions *dest = DestSet->GetItemOptions();
    dest->InSet = true;
    dest->IsFirstItem = index == 0;
    // Of three items, index 2 is last; a sole item is both first and last.
    dest->IsLastItem = index + 1 == GetItemCount();
}
