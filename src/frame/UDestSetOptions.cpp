/*
 * Ties an item type to the options of one item, obtained from the factory or handed over by the
 * caller, and owns those options.
 */
#include "frame/UDestSetOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UDestOptions.h"

TDestSetOptions::TDestSetOptions(const QString &itemType, TConvertSessionObjectFactory &factory)
    : FItemType(itemType), FItemOptions(factory.NewDestOptions(itemType))
{
}

TDestSetOptions::TDestSetOptions(const QString &itemType, std::unique_ptr<TDestOptions> itemOptions)
    : FItemType(itemType), FItemOptions(std::move(itemOptions))
{
}

// Defined where TDestOptions is complete, as deleting FItemOptions requires.
TDestSetOptions::~TDestSetOptions() = default;
