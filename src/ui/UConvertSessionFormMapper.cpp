/*
 * Passes each call on to the controllers in the order they were added; they are held as plain
 * pointers, so they must stay alive while the mapper is in use.
 */
#include "ui/UConvertSessionFormMapper.h"

#include "ui/UDataConvertController.h"

void TConvertSessionFormMapper::LoadAll()
{
    for (TDataConvertController *controller : FControllers)
        controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll()
{
    for (TDataConvertController *controller : FControllers)
        controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::ValidateAll()
{
    for (TDataConvertController *controller : FControllers)
        if (!controller->Validate())
            return false;
    return true;
}
