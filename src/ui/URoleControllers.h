/*
 * Sets out what each part of a session can be told, leaving the reaction to the derived
 * controllers. A set controller gets its own options by casting the model in SetModel, while the
 * options of the other parts come through separate setters. Those setters only store a pointer,
 * and the On...Changed calls are what tell a part to react. The option pointers are borrowed:
 * nothing here deletes them, and they are null until set.
 */
#pragma once
// The role bases of the session's part controllers: source, source set, destination, destination
// set, item map and preview. The view configuration talks to the parts only through these.
#include "ui/UDataConvertController.h"

#include <QString>

class TSourceOptions;
class TDestOptions;
class TSourceSetOptions;
class TDestSetOptions;

class TSourceController : public TDataConvertController {
public:
    // Virtual so that a derived source can react to the new type; here it is only stored.
    virtual void SetSetType(const QString &setType) { FSetType = setType; }
    virtual void SetDataFile(const QString &fileName) = 0;
    const QString &GetSetType() const { return FSetType; }

protected:
    QString FSetType = QStringLiteral("SetType1To1");
};

class TSourceSetController : public TDataConvertController {
public:
    explicit TSourceSetController(const QString &itemType) : FItemType(itemType) {}
    void SetModel(TDataConvertModel *model) override;
    // Opens the file on the item's source page.
    void SetDataFile(const QString &fileName);
    // Null until SetModel has been called.
    TSourceSetOptions *GetSourceSetOptions() const { return FSourceSetOptions; }
    const QString &GetItemType() const { return FItemType; }

protected:
    // The controller of the item's source; null in a set without item pages.
    virtual TSourceController *ItemSourceController() const = 0;

    QString FItemType;
    TSourceSetOptions *FSourceSetOptions = nullptr;
};

class TDestController : public TDataConvertController {
public:
    // Does not call OnSourceChanged; whoever sets the options announces the change separately.
    void SetSourceOptions(TSourceOptions *options) { FSourceOptions = options; }
    TSourceOptions *GetSourceOptions() const { return FSourceOptions; }
    // Empty rather than pure, so a destination that does not depend on the source needs no
    // override.
    virtual void OnSourceChanged() {}
    virtual void ViewDestData() = 0;

protected:
    TSourceOptions *FSourceOptions = nullptr;
};

class TDestSetController : public TDataConvertController {
public:
    explicit TDestSetController(const QString &itemType) : FItemType(itemType) {}
    void SetModel(TDataConvertModel *model) override;
    // Virtual, unlike the setter of a single destination, so a derived set can hand the options
    // on.
    virtual void SetSourceSetOptions(TSourceSetOptions *options) { FSourceSetOptions = options; }
    virtual void OnSourceSetChanged() = 0;
    virtual void ViewDestData() = 0;
    TDestSetOptions *GetDestSetOptions() const { return FDestSetOptions; }

protected:
    QString FItemType;
    TDestSetOptions *FDestSetOptions = nullptr;
    // The other side's options: SetModel fills FDestSetOptions only and leaves this one alone.
    TSourceSetOptions *FSourceSetOptions = nullptr;
};

class TItemMapController : public TDataConvertController {
public:
    virtual void OnSourceSetChanged() = 0;
    virtual void OnDestSetChanged() = 0;
    virtual void AfterRun() = 0;
};

// One-workbook and folder sessions have no item-map page.
class TNullItemMapController : public TItemMapController {
public:
    void OnSourceSetChanged() override {}
    void OnDestSetChanged() override {}
    void AfterRun() override {}
};

class TPreviewController : public TDataConvertController {
public:
    void SetSourceOptions(TSourceOptions *options) { FSourceOptions = options; }
    void SetDestOptions(TDestOptions *options) { FDestOptions = options; }
    virtual void SelectColumn(int column) = 0;
    virtual void OnSourceSetChanged() = 0;
    virtual void OnFieldMapChanged() = 0;

protected:
    TSourceOptions *FSourceOptions = nullptr;
    TDestOptions *FDestOptions = nullptr;
};

// A preview that does nothing when called, so its user needs no null test; the inherited setters
// still store their pointers.
class TNullPreviewController : public TPreviewController {
public:
    void SelectColumn(int) override {}
    void OnSourceSetChanged() override {}
    void OnFieldMapChanged() override {}
};
