/*
 * Runs a tree of controllers that move values between views and models. Init must come first,
 * since it creates the view and hooks its change notice. A change saves the controller's own part
 * and then climbs through OnChange, so each parent saves its own part as well.
 */
#include "ui/UDataConvertController.h"

#include "frame/UDataConvertModel.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/URttiUtil.h"
#include "ui/UDataConvertView.h"
#include "ui/UUIPackage.h"

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

QString TDataConvertController::ClassName() const
{
    return TRttiUtil::RealClassName(*this);
}

void TDataConvertController::Init(TPartUIPackage *package)
{
    FPackage = package;
    InitUI();
    // InitUI may leave the view unset, as the base version does; such a controller works only
    // through its sub-controllers and its own overrides.
    if (FView)
        FView->OnChange = [this](QObject *sender) { ViewChanged(sender); };
    InitUIForSubControllers();
}

// A class that already has sub-controllers at this point must override this method without calling
// the base, which would throw.
void TDataConvertController::InitUIForSubControllers()
{
    if (!FSubControllers.isEmpty())
        throw Exception(QStringLiteral("Should inherited InitUIForSubControllers for ") + ClassName());
}

void TDataConvertController::LoadSessionOptions()
{
    try {
        DoLoadSessionOptions();
        for (TDataConvertController *sub : FSubControllers)
            sub->LoadSessionOptions();
    } catch (const std::exception &error) {
        // Each level logs and raises again: a failure two levels down writes three entries, and
        // the outer two carry only the general text.
        TLog::GetGlobalLogger()->Error(QStringLiteral("Class: %1.LoadSessionOptions, %2")
                                           .arg(ClassName(), QString::fromUtf8(error.what())));
        throw Exception(QStringLiteral("Can not load session"));
    }
}

void TDataConvertController::SaveSessionOptions()
{
    try {
        for (TDataConvertController *sub : FSubControllers)
            sub->SaveSessionOptions();
        DoSaveSessionOptions();
    } catch (const std::exception &error) {
        TLog::GetGlobalLogger()->Error(QStringLiteral("Class: %1.SaveSessionOptions, %2")
                                           .arg(ClassName(), QString::fromUtf8(error.what())));
        throw Exception(QStringLiteral("Can not save session"));
    }
}

bool TDataConvertController::Validate()
{
    // Stops at the first failure, in the order view, own checks, sub-controllers.
    if (FView && !FView->Validate())
        return false;
    if (!DoValidate())
        return false;
    for (TDataConvertController *sub : FSubControllers)
        if (!sub->Validate())
            return false;
    return true;
}

void TDataConvertController::Commit()
{
    SaveSessionOptions();
    Changed(nullptr);
}

void TDataConvertController::Changed(QObject *sender)
{
    if (!OnChange)
        return;
    if (FModel)
        FModel->AfterLoad();
    OnChange(sender);
}

void TDataConvertController::ViewChanged(QObject *sender)
{
    DoSaveSessionOptions();
    Changed(sender);
}

void TDataConvertController::AddSubController(TDataConvertController *controller)
{
    // Replaces any OnChange the sub-controller had. The list holds plain pointers, so the
    // sub-controller must stay alive as long as this one uses it.
    controller->OnChange = Handler(&TDataConvertController::ViewChanged);
    FSubControllers.append(controller);
}

TNotifyEvent TDataConvertController::Handler(void (TDataConvertController::*method)(QObject *))
{
    return [this, method](QObject *sender) { (this->*method)(sender); };
}
