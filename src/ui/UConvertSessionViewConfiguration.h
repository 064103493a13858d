#pragma once
// One per wizard: makes the eight part controllers of a session through the factory, binds them to
// the session's models and to the packages of the pages, and carries change notices between them:
// a change of the source set reaches the destination set, item map, field map and preview; a change
// of the destination set the item map and field map; a change of the field map the preview.
#include <QString>
#include <memory>
#include <vector>

class TConvertSession;
class TConvertUIPackage;
class TDataConvertController;
class TSourceSetController;
class TDestSetController;
class TItemMapController;
class TFieldMapController;
class TPreviewController;
class TConvertRowsSelectController;
class TConvertSessionExecuteController;
class TConvertMiscController;
class TConvertSessionFormMapper;
class TConvertSessionSaveLoadAgent;

class TConvertSessionViewConfiguration {
public:
    TConvertSessionViewConfiguration(TConvertSession *session, TConvertUIPackage *package);
    ~TConvertSessionViewConfiguration();

    void ViewDestData();
    bool AskSave();
    bool Save();
    void Load(const QString &fileName);
    void SaveAll();
    bool Execute();
    void Stop();

    TSourceSetController *SourceSetController() const { return FSourceSet; }
    TDestSetController *DestSetController() const { return FDestSet; }
    TItemMapController *ItemMapController() const { return FItemMap; }
    TFieldMapController *FieldMapController() const { return FFieldMap; }
    TPreviewController *PreviewController() const { return FPreview; }
    TConvertRowsSelectController *RowsSelectController() const { return FRowsSelect; }
    TConvertSessionExecuteController *ExecuteController() const { return FExecute; }
    TConvertMiscController *MiscController() const { return FMisc; }
    TConvertSessionFormMapper &FormMapper() const { return *FMapper; }
    TConvertSessionSaveLoadAgent &SaveLoadAgent() const { return *FAgent; }

    void OnSourceSetChanged();
    void OnDestSetChanged();
    void OnFieldMapChanged();

private:
    template <class T>
    T *Append(std::unique_ptr<T> controller);
    void CreateControllers();
    void RegisterControllers();
    void BindModels();
    void InitControllers();

    TConvertSession *FSession;
    TConvertUIPackage *FPackage;
    std::vector<std::unique_ptr<TDataConvertController>> FControllers;
    std::unique_ptr<TConvertSessionFormMapper> FMapper;
    std::unique_ptr<TConvertSessionSaveLoadAgent> FAgent;
    TSourceSetController *FSourceSet = nullptr;
    TDestSetController *FDestSet = nullptr;
    TItemMapController *FItemMap = nullptr;
    TFieldMapController *FFieldMap = nullptr;
    TPreviewController *FPreview = nullptr;
    TConvertRowsSelectController *FRowsSelect = nullptr;
    TConvertSessionExecuteController *FExecute = nullptr;
    TConvertMiscController *FMisc = nullptr;
};
