#pragma once
// One conversion: six option models (convert type, source set, destination set, item map, row
// window, run options) saved into one section of the session file, and the convert item the
// record loop runs for each item.
#include "frame/IConvertSession.h"
#include "frame/UTaskSession.h"

#include <QHash>
#include <memory>
#include <vector>

class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TConvertItem;
class TDataConvertModel;

class TConvertSession : public TTaskSession, public IConvertSession {
public:
    // Takes the convert type options; the set models and the item map come from the factory.
    TConvertSession(std::unique_ptr<TConvertTypeOptions> convertType, TConvertSessionObjectFactory &factory);
    ~TConvertSession() override;

    void SaveToFile(const QString &fileName) override;
    // Every model reads its keys and refreshes itself; an empty convert type is taken from the
    // file's extension.
    void LoadFromFile(const QString &fileName) override;
    bool IsEqual(TTaskSession &other) override;
    void WriteToFile(const QString &fileName) override;
    bool IsBlank() override;
    std::unique_ptr<TTaskSession> CreateEmpty() override;
    QString Describe() override;

    int GetItemCount() override;
    // Points the item map and the convert item at item index.
    void ConfigOne(int index) override;
    bool NeedConvertData() override;
    void AfterConvertOne(int index) override;
    IConvertItem *GetConvertItem() override;
    QString GetDefaultExt() override { return TTaskSession::GetDefaultExt(); }
    QString GetSourceType() override;
    QString GetSourceDescription() override;
    QString GetSourceItemName() override;
    QString GetDestItemName() override;
    QString GetSourceFile() override;
    bool IsFolderRun() override;
    bool MovesImportedFiles() override;
    int HandleConvertedItems(const QStringList &succeededItems) override;

    // Each model's Describe as a debug line on "Global".
    void LogModels();
    // The section the models are written to: the session kind, "Convert" when there is none.
    QString SectionName() const;

    TConvertTypeOptions *GetConvertTypeOptions() const { return FConvertTypeOptions; }
    TSourceSetOptions *GetSourceSetOptions() const { return FSourceSetOptions; }
    TDestSetOptions *GetDestSetOptions() const { return FDestSetOptions; }
    TItemMapOptions *GetItemMapOptions() const { return FItemMapOptions; }
    TConvertRowsSelectOptions *GetConvertRowsSelectOptions() const { return FRowsSelectOptions; }
    TConvertMiscOptions *GetConvertMiscOptions() const { return FMiscOptions; }
    TConvertItem *GetItem() const { return FConvertItem.get(); }
    TConvertSessionObjectFactory &GetFactory() const { return FFactory; }

private:
    TConvertSessionObjectFactory &FFactory;
    // Owns the six models, in save order; the typed pointers below borrow from it.
    std::vector<std::unique_ptr<TDataConvertModel>> FModels;
    TConvertTypeOptions *FConvertTypeOptions = nullptr;
    TSourceSetOptions *FSourceSetOptions = nullptr;
    TDestSetOptions *FDestSetOptions = nullptr;
    TItemMapOptions *FItemMapOptions = nullptr;
    TConvertRowsSelectOptions *FRowsSelectOptions = nullptr;
    TConvertMiscOptions *FMiscOptions = nullptr;
    std::unique_ptr<TConvertItem> FConvertItem;
    QHash<QString, QString> FSourceFilesByDescription;
};
