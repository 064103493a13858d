/*
 * Maps selected source items to destination items while a run goes through them. Two numberings
 * are in play: a run index counts selected items only, a list index counts all of FItems.
 * PrepareItem turns the first into the second, selects the source, resolves the destination and
 * stores the result in the destination options. Both sets must be assigned before it is called.
 */
#include "frame/UNToNItemMapOptions.h"

#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/USourceSetChoiceOptions.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"

TNToNItemMapOptions::TNToNItemMapOptions(const TConvertTypeOptions &options, TConvertSessionObjectFactory &factory)
{
    // The list first: its failure is the one to report.
    FList = factory.NewItemMapListOptions(options.SourceType);
    FDest = factory.NewItemMapDestOptions(options.DestType);
    ShareItemList();
}

TNToNItemMapOptions::TNToNItemMapOptions(std::unique_ptr<TItemMapListOptions> list,
                                         std::unique_ptr<TItemMapDestOptions> dest)
    : FList(std::move(list)), FDest(std::move(dest))
{
    ShareItemList();
}

void TNToNItemMapOptions::ShareItemList()
{
    if (!FList || !FDest)
        throw Exception(QStringLiteral("TNToNItemMapOptions: an item map needs its item list and destination part"));
    // Both parts keep a pointer to this member rather than a copy, so changes made through one are
    // seen by the other. FItems is declared before the parts and therefore outlives them on
    // destruction.
    FList->SetItemList(&FItems);
    FDest->SetItemList(&FItems);
}

TNToNItemMapOptions::~TNToNItemMapOptions() = default;

void TNToNItemMapOptions::SaveToFile(const QString &fileName, const QString &section)
{
    FList->SaveToFile(fileName, section);
    FDest->SaveToFile(fileName, section);
}

void TNToNItemMapOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    // The list part goes first, so the destination part loads against the shared list as the list
    // part leaves it.
    FList->LoadFromFile(fileName, section);
    FDest->LoadFromFile(fileName, section);
}

bool TNToNItemMapOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *map = dynamic_cast<const TNToNItemMapOptions *>(&other);
    // Equal sizes are settled here, which keeps the indexing of the other list below in range.
    if (!map || !FList->IsEqual(*map->FList) || !FDest->IsEqual(*map->FDest) || FItems.size() != map->FItems.size())
        return false;
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        if (!FItems[i].IsEqual(map->FItems[i]))
            return false;
    }
    return true;
}

void TNToNItemMapOptions::SetSourceSet(TSourceSetOptions *sourceSet)
{
    // The base keeps its own pointer, which PrepareItem's helpers use, so all three must be given
    // the same set.
    TItemMapOptions::SetSourceSet(sourceSet);
    FList->SetSourceSet(sourceSet);
    FDest->SetSourceSet(sourceSet);
}

void TNToNItemMapOptions::SetDestSet(TDestSetOptions *destSet)
{
    TItemMapOptions::SetDestSet(destSet);
    FDest->SetDestSet(destSet);
}

int TNToNItemMapOptions::GetSelectedCount() const
{
    int count = 0;
    for (const TItemMapItem &item : FItems)
        count += item.Selected ? 1 : 0;
    return count;
}

int TNToNItemMapOptions::GetItemCount()
{
    // Counted afresh on each call, so changing a selection during a run also shifts the run
    // indexes.
    return GetSelectedCount();
}

int TNToNItemMapOptions::GetOriginIndex(int index) const
{
    int selected = -1;
    for (qsizetype i = 0; i < FItems.size(); ++i) {
        // Unselected items do not advance the counter. With items selected, unselected, selected,
        // run index 1 gives list index 2. A negative index, or one past the last selected item,
        // matches nothing and raises below.
        if (FItems[i].Selected && ++selected == index)
            return static_cast<int>(i);
    }
    throw Exception(QStringLiteral("TNToNItemMapOptions.GetOriginIndex(%1)").arg(index));
}

void TNToNItemMapOptions::SelectSourceItem(const QString &sourceName)
{
    // A null source set also fails this cast and raises.
    auto *set = dynamic_cast<TNItemSourceSetOptions *>(SourceSet);
    if (!set)
        throw Exception(QStringLiteral("TNToNItemMapOptions: the source set has no items to select ") + sourceName);
    const int index = set->IndexOfItem(sourceName);
    if (index < 0)
        throw Exception(QStringLiteral("TNToNItemMapOptions: source item not found: ") + sourceName);
    set->SelectItem(index);
}

QString TNToNItemMapOptions::RelativeSourceName(const QString &sourceName)
{
    auto *set = dynamic_cast<TNItemSourceSetOptions *>(SourceSet);
    // A source set of another class has no folder to be relative to, so the name is kept whole.
    return set ? set->GetFolderChoice()->GetRelativeName(sourceName) : sourceName;
}

void TNToNItemMapOptions::PrepareItem(int index)
{
    const int origin = GetOriginIndex(index);
    const QString sourceName = FItems[origin].SourceName;
    QString destName = FDest->GetDestName(origin);
    // Stands outside the try below: a source item that cannot be selected stops the preparation
    // before the destination options are touched.
    SelectSourceItem(sourceName);
    if (destName.compare(ToBeCreated, Qt::CaseInsensitive) == 0)
        destName = RelativeSourceName(sourceName);
    // Stays empty when the lookup fails, and is still assigned below, so the previous item's
    // reference cannot carry over to this one.
    QString reference;
    try {
        reference = FDest->GetDestItem(destName);
    } catch (const Exception &e) {
        // One missing destination item fails only its own item, which the run reports.
        TLog::GetGlobalLogger()->Error(QStringLiteral("TNToNItemMapOptions.PrepareItem(%1), %2: %3")
                                           .arg(QString::number(index), destName, e.Message()));
    }
    TDestOptions *dest = DestSet->GetItemOptions();
    dest->ItemReference = reference;
    dest->ItemMarked = true;
    // Told even when the destination lookup failed.
    FDest->SetSourceName(sourceName);
}

void TNToNItemMapOptions::AfterRun()
{
    FDest->AfterRun();
}
