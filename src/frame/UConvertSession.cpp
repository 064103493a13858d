/*
 * Builds, loads, saves and compares the option models of one conversion and points them at one
 * item at a time. The models sit in one list whose order serves saving, loading, comparing and
 * destruction alike. A run calls ConfigOne for an item before it asks for that item's names,
 * reader or writer, since those getters take no index and answer for the item last prepared. Along
 * the way ConfigOne notes which file stands behind each item description, and HandleConvertedItems
 * uses these notes after the run to turn succeeded items back into files.
 */
#include "frame/UConvertSession.h"

#include "frame/UConvertItem.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertRowsSelectOptions.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/UFileSourceOptions.h"
#include "frame/UItemMapOptions.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/USourceOptions.h"
#include "frame/USourceSetChoiceOptions.h"
#include "frame/USourceSetOptions.h"
#include "frame/base/UIniDocument.h"
#include "frame/base/ULog.h"

#include <QFileInfo>

namespace {

// The same name, or two names (relative, through a link) of one existing file.
bool IsSameFile(const QString &a, const QString &b)
{
    // An unset log file is no file at all and must not match anything.
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a == b)
        return true;
    // Qt gives an empty canonical path for a file that does not exist; without the test for empty,
    // two different missing files would count as the same one.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> convertType,
                                 TConvertSessionObjectFactory &factory)
    : FFactory(factory)
{
    // The plain pointer is taken before the move, which leaves convertType null.
    FConvertTypeOptions = convertType.get();
    FModels.push_back(std::move(convertType));

    std::unique_ptr<TSourceSetOptions> sourceSet = factory.NewSourceSetOptions(*FConvertTypeOptions);
    std::unique_ptr<TDestSetOptions> destSet = factory.NewDestSetOptions(*FConvertTypeOptions);
    std::unique_ptr<TItemMapOptions> itemMap = factory.NewItemMapOptions(*FConvertTypeOptions);
    auto rowsSelect = std::make_unique<TConvertRowsSelectOptions>();
    auto misc = std::make_unique<TConvertMiscOptions>();
    // Moving a unique_ptr does not move the object it owns, so the pointers given to the item map
    // stay valid once the sets are in FModels.
    itemMap->SetSourceSet(sourceSet.get());
    itemMap->SetDestSet(destSet.get());

    FSourceSetOptions = sourceSet.get();
    FDestSetOptions = destSet.get();
    FItemMapOptions = itemMap.get();
    FRowsSelectOptions = rowsSelect.get();
    FMiscOptions = misc.get();
    // The order matters: the sets come before the item map, so that it loads after them and is
    // destroyed before them, and IsEqual pairs the models of two sessions by position.
    FModels.push_back(std::move(sourceSet));
    FModels.push_back(std::move(destSet));
    FModels.push_back(std::move(itemMap));
    FModels.push_back(std::move(rowsSelect));
    FModels.push_back(std::move(misc));
    FConvertItem = std::make_unique<TConvertItem>();
}

TConvertSession::~TConvertSession()
{
    // The item borrows the models' reader and writer: it goes first.
    FConvertItem.reset();
    // The item map borrows the sets: it goes before them.
    while (!FModels.empty())
        FModels.pop_back();
}

QString TConvertSession::SectionName() const
{
    return FSessionKind.isEmpty() ? QStringLiteral("Convert") : FSessionKind;
}

void TConvertSession::SaveToFile(const QString &fileName)
{
    TTaskSession::SaveToFile(fileName);
    WriteToFile(fileName);
}

void TConvertSession::LoadFromFile(const QString &fileName)
{
    // Every model reads its keys from one reading of the file.
    const TIniReadScope oneReading(fileName);
    TTaskSession::LoadFromFile(fileName);
    // A copy is needed because the type options are themselves the first model, and the loop below
    // overwrites them.
    const TConvertTypeOptions builtAs = *FConvertTypeOptions;
    const QString section = SectionName();
    for (const auto &model : FModels) {
        model->LoadFromFile(fileName, section);
        // Each model refreshes before the next one loads: the item map finds both sets loaded, but
        // the row window and run options not yet.
        model->AfterLoad();
    }
    // A file without complete type keys was typed by its extension, and the session was built for
    // that type: the keys it lacks must not leave the session with an empty or different type.
    if (FConvertTypeOptions->SourceType.isEmpty() || FConvertTypeOptions->DestType.isEmpty()) {
        // All three fields go back together even when just one type is missing, so that a type
        // from the file is not mixed with one from the build.
        FConvertTypeOptions->ConvertType = builtAs.ConvertType;
        FConvertTypeOptions->SourceType = builtAs.SourceType;
        FConvertTypeOptions->DestType = builtAs.DestType;
    }
    // For a file named "a.b.xyz" the factory is asked about ".xyz", since suffix() returns what
    // follows the last dot.
    if (FConvertTypeOptions->ConvertType.isEmpty())
        FConvertTypeOptions->ConvertType =
            FFactory.GetConvertTypeByExt(QLatin1Char('.') + QFileInfo(fileName).suffix());
}

bool TConvertSession::IsEqual(TTaskSession &other)
{
    auto *session = dynamic_cast<TConvertSession *>(&other);
    // Equal sizes make the indexing of the other session's models below valid.
    if (!session || session->FModels.size() != FModels.size())
        return false;
    for (size_t i = 0; i < FModels.size(); ++i) {
        if (!FModels[i]->IsEqual(*session->FModels[i]))
            return false;
    }
    return true;
}

void TConvertSession::WriteToFile(const QString &fileName)
{
    const QString section = SectionName();
    for (const auto &model : FModels)
        model->SaveToFile(fileName, section);
}

bool TConvertSession::IsBlank()
{
    // A session that has a file name is not blank, however little it holds.
    if (!FFileName.isEmpty())
        return false;
    return FDestSetOptions->GetItemDescription(0).isEmpty() || GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::CreateEmpty()
{
    // The new session owns a clone of the type options, so changing its type leaves this one
    // alone.
    return FFactory.NewSession(FConvertTypeOptions->Clone());
}

QString TConvertSession::Describe()
{
    return QStringLiteral("From : ") + FSourceSetOptions->GetItemDescription(0) + QStringLiteral("\r\nTo : ") +
           FDestSetOptions->GetItemDescription(0);
}

int TConvertSession::GetItemCount()
{
    return FItemMapOptions->GetItemCount();
}

void TConvertSession::ConfigOne(int index)
{
    // This comes first, because GetItemOptions below answers for the item prepared here.
    FItemMapOptions->PrepareItem(index);
    LogModels();
    TSourceOptions *source = FSourceSetOptions->GetItemOptions();
    FConvertItem->Configure(source, FDestSetOptions->GetItemOptions(), FRowsSelectOptions, FMiscOptions,
                            GetItemCount() > 1);
    // The executor names items by their source description ("<file> sheet: <name>" for a
    // workbook); the moves after the run need the file behind each name.
    if (auto *fileSource = dynamic_cast<TFileSourceOptions *>(source))
        FSourceFilesByDescription.insert(source->GetSourceDescription(), fileSource->SourceFile);
    // The run log must never overwrite the data it is about to read.
    if (auto *fileSource = dynamic_cast<TFileSourceOptions *>(source)) {
        // The test is repeated for each item because the source file changes with it; the
        // exception fails this item before a row of it is read.
        if (IsSameFile(FMiscOptions->LogFile, fileSource->SourceFile))
            throw Exception(QStringLiteral("Log File can not set to Source Data File."));
    }
}

bool TConvertSession::NeedConvertData()
{
    return FDestSetOptions->GetItemOptions()->NeedConvertData();
}

void TConvertSession::AfterConvertOne(int index)
{
    FItemMapOptions->AfterConvertItem(index);
}

IConvertItem *TConvertSession::GetConvertItem()
{
    return FConvertItem.get();
}

QString TConvertSession::GetSourceType()
{
    return FConvertTypeOptions->SourceType;
}

QString TConvertSession::GetSourceDescription()
{
    return FSourceSetOptions->GetItemOptions()->GetSourceDescription();
}

QString TConvertSession::GetSourceItemName()
{
    return FSourceSetOptions->GetItemOptions()->GetSourceName();
}

QString TConvertSession::GetDestItemName()
{
    return FDestSetOptions->GetItemOptions()->GetDestName();
}

QString TConvertSession::GetSourceFile()
{
    TSourceOptions *source = FSourceSetOptions->GetItemOptions();
    // A file source whose name is still empty falls through to its description.
    if (auto *fileSource = dynamic_cast<TFileSourceOptions *>(source); fileSource && !fileSource->SourceFile.isEmpty())
        return fileSource->SourceFile;
    return source->GetSourceDescription();
}

bool TConvertSession::IsFolderRun()
{
    return dynamic_cast<TNItemSourceSetOptions *>(FSourceSetOptions) != nullptr;
}

bool TConvertSession::MovesImportedFiles()
{
    const auto *folderSet = dynamic_cast<TNItemSourceSetOptions *>(FSourceSetOptions);
    // A folder set without a folder choice moves nothing.
    return folderSet && folderSet->GetFolderChoice() && folderSet->GetFolderChoice()->MovesConvertedItems();
}

int TConvertSession::HandleConvertedItems(const QStringList &succeededItems)
{
    QStringList files;
    // A description without a noted file is passed on unchanged. Two sheets of one workbook have
    // two descriptions but one file, so that file can appear twice in the list.
    for (const QString &item : succeededItems)
        files << FSourceFilesByDescription.value(item, item);
    return FSourceSetOptions->HandleConvertedItems(files);
}

void TConvertSession::LogModels()
{
    TLogger *log = TLog::GetGlobalLogger();
    for (const auto &model : FModels)
        log->Debug(model->Describe());
}
