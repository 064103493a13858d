/*
 * Forwards saving, loading, comparing and describing to the single options object in FItemOptions.
 */
#include "frame/U1ItemDestSetOptions.h"

#include "frame/UDestOptions.h"

void T1ItemDestSetOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FItemOptions->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FItemOptions->LoadFromFile(fileName, section);
    FItemOptions->AfterLoad();
}

bool T1ItemDestSetOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *set = dynamic_cast<const T1ItemDestSetOptions *>(&other);
    // A model of another class makes the cast null and so compares as unequal.
    return set && FItemOptions->IsEqual(*set->FItemOptions);
}

QString T1ItemDestSetOptions::GetItemDescription(int index)
{
    // Every index gets the same description.
    return FItemOptions->GetDestDescription();
}
