/*
 * Keeps a destination set whose state lives in two parts: the container, which is saved, loaded
 * and compared, and one item options object that is reconfigured for each item. SelectItem has the
 * container write the named item's settings into that shared object, so the object describes one
 * item at a time. The item options themselves are neither saved nor compared here.
 */
#include "frame/UNItemDestSetOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UDestOptions.h"
#include "frame/UDestSetContainOptions.h"

TNItemDestSetOptions::TNItemDestSetOptions(const QString &itemType, TConvertSessionObjectFactory &factory)
    : TDestSetOptions(itemType, factory), FContainer(factory.NewDestSetContainOptions(itemType))
{
}

TNItemDestSetOptions::TNItemDestSetOptions(const QString &itemType, std::unique_ptr<TDestOptions> itemOptions,
                                           std::unique_ptr<TDestSetContainOptions> container)
    : TDestSetOptions(itemType, std::move(itemOptions)), FContainer(std::move(container))
{
}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FContainer->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FContainer->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::IsEqual(const TDataConvertModel &other) const
{
    // A set of another class gives null and so compares unequal.
    const auto *set = dynamic_cast<const TNItemDestSetOptions *>(&other);
    return set && FContainer->IsEqual(*set->FContainer);
}

void TNItemDestSetOptions::AfterLoad()
{
    FContainer->AfterLoad();
}

QString TNItemDestSetOptions::GetItemDescription(int index)
{
    return FItemOptions->GetDestDescription();
}

void TNItemDestSetOptions::SelectItem(const QString &itemName)
{
    FContainer->ConfigItemDestOptions(*FItemOptions, itemName);
    // Must follow the configuring, so the refresh works from the newly chosen item.
    FItemOptions->AfterLoad();
}
