/*
 * Presents the files of a folder as source items, using one item options object for all of them.
 * The folder choice answers for counts, names and positions; selecting an item points the shared
 * options at that file and refreshes them, replacing what they showed before. Loading goes from
 * folder choice to item options to a template file, because the template search needs both.
 */
#include "frame/UNItemSourceSetOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/USourceOptions.h"
#include "frame/USourceSetChoiceOptions.h"
#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "frame/base/UFileUtil.h"

#include <QFile>

#include <algorithm>

TNItemSourceSetOptions::TNItemSourceSetOptions(const QString &itemType, const QString &setType,
                                               TConvertSessionObjectFactory &factory)
    : TSourceSetOptions(itemType, factory), FSetType(setType)
{
    FItemOptions->SetType = setType;
    FFolderChoice = factory.NewSourceSetChoiceOptions(itemType);
}

TNItemSourceSetOptions::~TNItemSourceSetOptions()
{
    FFolderChoice.reset();
}

void TNItemSourceSetOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FFolderChoice->SaveToFile(fileName, section);
    FItemOptions->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    FFolderChoice->LoadFromFile(fileName, section);
    bool loadItemKeys = true;
    if (FSetType == QStringLiteral("SetTypeNToN")) {
        QFile file(fileName);
        // For one-to-one sets the item keys are loaded only if this text occurs somewhere in the
        // file, in whatever section. A file that cannot be opened counts as lacking it.
        loadItemKeys = file.open(QIODevice::ReadOnly) && file.readAll().contains("MapColumns=");
    }
    if (loadItemKeys)
        FItemOptions->LoadFromFile(fileName, section);
    // Set before the empty check, so with an empty folder the options hold an empty source.
    FItemOptions->SetSource(FFolderChoice->GetFirstFile());
    FUnreadFiles.clear();
    // An empty folder has no file to show; its session simply has no items.
    if (!FFolderChoice->GetFirstFile().isEmpty())
        OpenTemplate();
}

void TNItemSourceSetOptions::OpenTemplate()
{
    const QString firstFile = FFolderChoice->GetFirstFile();
    const QStringList names = FFolderChoice->GetItemNames();
    // An unlisted first file gives a negative index, which becomes 0. With five names and the
    // first file at index 2, files 2, 3 and 4 are tried, never 0 or 1.
    for (int i = std::max(0, FFolderChoice->IndexOfItem(firstFile)); i < names.size(); ++i) {
        const QString file = FFolderChoice->GetFullName(names[i]);
        // Through the folder choice, so the item reads as the run reads it (the file-name column).
        FFolderChoice->SelectItem(FItemOptions.get(), i);
        try {
            FItemOptions->AfterLoad();
            return;
        } catch (const std::exception &error) {
            FUnreadFiles << MessageNamingFile(file, ErrorMessageOf(error));
        }
    }
    // The loop leaves the options on the last file tried, so they go back to the first. The
    // message is the first failure noted, or the bare file name when there were no names to try.
    FItemOptions->SetSource(firstFile);
    throw Exception(FUnreadFiles.value(0, firstFile));
}

bool TNItemSourceSetOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *set = dynamic_cast<const TNItemSourceSetOptions *>(&other);
    return set && FFolderChoice->IsEqual(*set->FFolderChoice) && FItemOptions->IsEqual(*set->FItemOptions);
}

void TNItemSourceSetOptions::AfterLoad()
{
    // The item options are left alone here; OpenTemplate and SelectItem refresh them once a file
    // is chosen.
    FFolderChoice->AfterLoad();
}

int TNItemSourceSetOptions::HandleConvertedItems(const QStringList &names)
{
    return FFolderChoice->HandleConvertedItems(names);
}

void TNItemSourceSetOptions::SelectItem(int index)
{
    FFolderChoice->SelectItem(FItemOptions.get(), index);
    // Done after the file is chosen and before the refresh, so AfterLoad sees the selection as
    // this leaves it. Other set types skip the clearing.
    if (FSetType == QStringLiteral("SetTypeNToN"))
        FItemOptions->ClearSelectionUnlessMapped();
    FItemOptions->AfterLoad();
}

int TNItemSourceSetOptions::GetItemCount()
{
    return FFolderChoice->GetItemCount();
}

QString TNItemSourceSetOptions::GetItemDescription(int index)
{
    // Every index gets the same answer, the folder.
    return FFolderChoice->GetFolder();
}

int TNItemSourceSetOptions::IndexOfItem(const QString &name)
{
    return FFolderChoice->IndexOfItem(name);
}

QStringList TNItemSourceSetOptions::GetItemNames()
{
    return FFolderChoice->GetItemNames();
}

QString TNItemSourceSetOptions::GetItemShortName(const QString &path)
{
    return FFolderChoice->GetItemShortName(path);
}
