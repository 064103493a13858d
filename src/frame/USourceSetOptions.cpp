/*
 * Makes the options of one item through the factory at construction, and answers 0 for converted
 * items unless a derived set overrides that.
 */
#include "frame/USourceSetOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/USourceOptions.h"

TSourceSetOptions::TSourceSetOptions(const QString &itemType, TConvertSessionObjectFactory &factory)
    : FItemType(itemType), FItemOptions(factory.NewSourceOptions(itemType))
{
}

TSourceSetOptions::~TSourceSetOptions() = default;

int TSourceSetOptions::HandleConvertedItems(const QStringList &) { return 0; }
