/*
 * Connects one session to its pages in four passes that the constructor runs: create the
 * controllers, register them with the form mapper, bind the models, then hand each controller its
 * package. From then on control arrives either through the OnChange callbacks set during creation,
 * which pass a change on to the dependent controllers, or through the short forwards at the end,
 * which go to the save/load agent, the mapper or a single controller. FControllers owns the
 * controllers, while the typed fields are plain pointers into it. The session and the package are
 * borrowed and never freed here.
 */
#include "ui/UConvertSessionViewConfiguration.h"

#include "frame/UConvertSession.h"
#include "frame/UConvertMiscOptions.h"
#include "frame/UConvertRowsSelectOptions.h"
#include "frame/UItemMapOptions.h"
#include "frame/UDestSetOptions.h"
#include "frame/USourceSetOptions.h"
#include "ui/UConvertMiscController.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UConvertRowsSelectController.h"
#include "ui/UConvertSessionExecuteController.h"
#include "ui/UConvertSessionFormMapper.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/UConvertSessionUIFactory.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UFieldMapController.h"
#include "ui/URoleControllers.h"

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession *session, TConvertUIPackage *package)
    : FSession(session), FPackage(package), FMapper(std::make_unique<TConvertSessionFormMapper>()),
      FAgent(std::make_unique<TConvertSessionSaveLoadAgent>(*FMapper))
{
    // The order is fixed: registration walks the list that creation fills, and the later passes
    // dereference the typed pointers. Models are bound before Init, so a controller already has
    // its model when it meets its package.
    CreateControllers();
    RegisterControllers();
    BindModels();
    InitControllers();
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration()
{
    // Children before the controllers they hold pointers to: the list is freed last to first.
    while (!FControllers.empty())
        FControllers.pop_back();
}

template <class T>
T *TConvertSessionViewConfiguration::Append(std::unique_ptr<T> controller)
{
    // The raw pointer is taken before the move empties the unique_ptr. It stays valid when the
    // vector grows, since only the owning pointers are moved, not the controllers.
    T *raw = controller.get();
    FControllers.push_back(std::move(controller));
    return raw;
}

void TConvertSessionViewConfiguration::CreateControllers()
{
    const TConvertTypeOptions &options = *FSession->GetConvertTypeOptions();
    FSourceSet = Append(TConvertSessionUIFactory::NewSourceSetController(options));
    // The handler dereferences controllers that are created further down, so no change notice may
    // be raised before this method has finished.
    FSourceSet->OnChange = [this](QObject *) { OnSourceSetChanged(); };
    FDestSet = Append(TConvertSessionUIFactory::NewDestSetController(options));
    FDestSet->OnChange = [this](QObject *) { OnDestSetChanged(); };
    FItemMap = Append(TConvertSessionUIFactory::NewItemMapController(options));
    FFieldMap = Append(TConvertSessionUIFactory::NewFieldMapController(options));
    FFieldMap->OnChange = [this](QObject *) { OnFieldMapChanged(); };
    FPreview = Append(TConvertSessionUIFactory::NewPreviewController(options));
    FRowsSelect = Append(std::make_unique<TConvertRowsSelectController>());
    FExecute = Append(TConvertSessionUIFactory::NewExcuteController(options));
    FMisc = Append(std::make_unique<TConvertMiscController>());
}

void TConvertSessionViewConfiguration::RegisterControllers()
{
    for (const auto &controller : FControllers)
        FMapper->AddController(controller.get());
}

void TConvertSessionViewConfiguration::BindModels()
{
    FAgent->SetSession(FSession);
    TSourceSetOptions *sourceSet = FSession->GetSourceSetOptions();
    TDestSetOptions *destSet = FSession->GetDestSetOptions();
    FSourceSet->SetModel(sourceSet);
    FDestSet->SetModel(destSet);
    FDestSet->SetSourceSetOptions(sourceSet);
    FItemMap->SetModel(FSession->GetItemMapOptions());
    // The field map and the preview work on the item options of both sides, not on the sets
    // themselves.
    FFieldMap->SetSourceOptions(sourceSet->GetItemOptions());
    FFieldMap->SetDestOptions(destSet->GetItemOptions());
    FPreview->SetSourceOptions(sourceSet->GetItemOptions());
    FPreview->SetDestOptions(destSet->GetItemOptions());
    FRowsSelect->SetModel(FSession->GetConvertRowsSelectOptions());
    FExecute->SetSession(FSession);
    FMisc->SetModel(FSession->GetConvertMiscOptions());
}

void TConvertSessionViewConfiguration::InitControllers()
{
    FSourceSet->Init(FPackage->SourceArea());
    FDestSet->Init(FPackage->DestArea());
    FItemMap->Init(FPackage->ItemMap());
    FFieldMap->Init(FPackage->FieldMap());
    FPreview->Init(FPackage->Preview());
    FRowsSelect->Init(FPackage->RowsSelect());
    FExecute->Init(FPackage->Execute());
    FMisc->Init(FPackage->Misc());
}

void TConvertSessionViewConfiguration::OnSourceSetChanged()
{
    // These are direct calls, so order counts. If the destination set raises its own OnChange
    // while handling this, the item map and field map hear of the destination change before they
    // hear of the source change.
    FDestSet->OnSourceSetChanged();
    FItemMap->OnSourceSetChanged();
    FFieldMap->OnSourceSetChanged();
    FPreview->OnSourceSetChanged();
}

void TConvertSessionViewConfiguration::OnDestSetChanged()
{
    // The preview is not told here; it follows only if the field map raises OnChange in turn.
    FItemMap->OnDestSetChanged();
    FFieldMap->OnDestSetChanged();
}

void TConvertSessionViewConfiguration::OnFieldMapChanged()
{
    FPreview->OnFieldMapChanged();
}

void TConvertSessionViewConfiguration::ViewDestData() { FDestSet->ViewDestData(); }
bool TConvertSessionViewConfiguration::AskSave() { return FAgent->AskSave(); }
bool TConvertSessionViewConfiguration::Save() { return FAgent->Save(); }
void TConvertSessionViewConfiguration::Load(const QString &fileName) { FAgent->Load(fileName); }
void TConvertSessionViewConfiguration::SaveAll() { FMapper->SaveAll(); }
// Nothing is saved from the pages first: a caller that wants their current values in the run calls
// SaveAll before this, as the wizard's Run does.
bool TConvertSessionViewConfiguration::Execute() { return FExecute->Execute(); }
void TConvertSessionViewConfiguration::Stop() { FExecute->Stop(); }
