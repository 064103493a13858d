/*
 * Holds the single shared set of wizard callbacks, created on first use.
 */
#include "ui/UWizardEntryPoints.h"

TWizardEntryPoints &TWizardEntryPoints::Installed()
{
    static TWizardEntryPoints entryPoints;
    return entryPoints;
}
