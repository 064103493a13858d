#include "frame/U1ItemSourceSetOptions.h"

#include "frame/USourceOptions.h"

void T1ItemSourceSetOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FItemOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FItemOptions->LoadFromFile(fileName, section);
    FItemOptions->AfterLoad();
}

bool T1ItemSourceSetOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *set = dynamic_cast<const T1ItemSourceSetOptions *>(&other);
    return set && FItemOptions->IsEqual(*set->FItemOptions);
}

QString T1ItemSourceSetOptions::GetItemDescription(int index)
{
    return FItemOptions->GetSourceDescription();
}
