/*
 * Pairs the folder page's package with a file page's package when the item type is a file type,
 * and installs both on the same form.
 */
#include "ui/UNItemSourceSetUIPackage.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UConvertSessionUIFactory.h"

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage(const QString &itemType, const QString &setType)
    : FFolderChoice(TConvertSessionUIFactory::NewSourceSetChoiceUIPackage(itemType))
{
    if (!TConvertSessionObjectFactory::IsFileType(itemType))
        return;
    FItemSource = TConvertSessionUIFactory::NewSourceUIPackage(itemType);
    // The factory returns a general package, so the set type is passed on only to one that can
    // hold it.
    if (auto *source = dynamic_cast<TSourceUIPackage *>(FItemSource.get()))
        source->SetType = setType;
}

TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

void TNItemSourceSetUIPackage::Install(QWidget *form)
{
    FFolderChoice->Install(form);
    if (FItemSource)
        FItemSource->Install(form);
}
