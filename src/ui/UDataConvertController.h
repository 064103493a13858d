#pragma once
// The base of every controller: it moves values between its view and its option model, validates,
// and forms a tree with sub-controllers that load, save and validate recursively. Loading goes
// parent first, saving children first. A change in a view saves that controller's part, refreshes
// its model (AfterLoad) and travels up through OnChange.
#include "frame/base/UObject.h"
#include "ui/UNotifyEventMap.h"

#include <QList>
#include <memory>

class TDataConvertModel;
class TDataConvertView;
class TPartUIPackage;

class TDataConvertController : public TObject {
public:
    TDataConvertController();
    ~TDataConvertController() override;

    // Stores the package, makes the view, hooks the view's change notice, then the sub-controllers.
    void Init(TPartUIPackage *package);
    // Errors are logged with the class name and raised again as "Can not load session" /
    // "Can not save session".
    void LoadSessionOptions();
    void SaveSessionOptions();
    bool Validate();
    // Saves the whole subtree, then reports the change.
    void Commit();
    // Refreshes the model and passes the notice on, only when someone listens.
    void Changed(QObject *sender);
    // The view changed: this controller's own part is saved, then Changed.
    void ViewChanged(QObject *sender);

    virtual void DoSaveSessionOptions() {}
    virtual void DoLoadSessionOptions() {}
    virtual void InitUI() {}
    virtual void InitUIForSubControllers();
    virtual bool DoValidate() { return true; }
    virtual void SetModel(TDataConvertModel *model) { FModel = model; }

    TDataConvertModel *GetModel() const { return FModel; }
    TPartUIPackage *GetPackage() const { return FPackage; }
    TDataConvertView *GetView() const { return FView.get(); }
    const QList<TDataConvertController *> &SubControllers() const { return FSubControllers; }

    TNotifyEvent OnChange;

protected:
    // A sub-controller's changes reach this controller's ViewChanged. The caller keeps ownership.
    void AddSubController(TDataConvertController *controller);
    // A handler that calls a method of this controller, for OnChange of views and sub-controllers.
    TNotifyEvent Handler(void (TDataConvertController::*method)(QObject *));

    std::unique_ptr<TDataConvertView> FView;

private:
    QString ClassName() const;

    TPartUIPackage *FPackage = nullptr;
    TDataConvertModel *FModel = nullptr;
    QList<TDataConvertController *> FSubControllers;
};
