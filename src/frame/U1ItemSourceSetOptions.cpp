#include "frame/U1ItemSourceSetOptions.h"

#include "frame/UFileSourceOptions.h"
#include "frame/USourceOptions.h"
#include "frame/base/UException.h"

void T1ItemSourceSetOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FItemOptions->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FItemOptions->LoadFromFile(fileName, section);
    // An empty or foreign file (or one saved before a workbook was chosen) gives the source no
    // file: the session file is what the user has to look at, not a workbook without a name.
    const auto *fileSource = dynamic_cast<const TFileSourceOptions *>(FItemOptions.get());
    if (fileSource && fileSource->SourceFile.isEmpty() && fileSource->SourceUrl.isEmpty())
        throw Exception(QStringLiteral("The session file %1 holds no workbook to import.").arg(fileName));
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
