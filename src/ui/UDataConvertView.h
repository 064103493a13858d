#pragma once
// The base of every view: it wraps the controls of one part of a page, fires one change notice
// (OnChange) when a control it watches changes, and can take its controls' handlers away while its
// controller fills them, so filling a control never saves the half-filled view into the model.
//
// Control events are named as on the pages: "OnChange" (edits, combo boxes, spin edits) and
// "OnClick" (check boxes, buttons). A combo box's "OnChange" fires only on a user's choice or
// typing, never when code selects an item; an edit's, a spin edit's and a check box's fire on
// every change, also one made by code, except a file-name edit set to change on commit, whose
// "OnChange" fires when the user is done with the name.
#include "ui/UNotifyEventMap.h"

#include <QHash>
#include <QList>
#include <QPair>

class QWidget;

class TDataConvertView {
public:
    TDataConvertView() = default;
    TDataConvertView(const TDataConvertView &) = delete;
    TDataConvertView &operator=(const TDataConvertView &) = delete;
    virtual ~TDataConvertView();

    // Records the key (control name, ".", event name) for switching events off and on.
    void RegisterEvent(QObject *control, const QString &eventName);
    void DisableEvents();
    void EnableEvents();
    bool EventsDisabled() const { return FEventsOff; }

    // The control's current handler for the event (what a Delphi form assigns in its designer).
    void SetEventHandler(QObject *control, const QString &eventName, TNotifyEvent handler);
    TNotifyEvent GetEventHandler(QObject *control, const QString &eventName) const;

    void DoChange(QObject *sender);
    virtual bool Validate() { return true; }

    TNotifyEvent OnChange;

    // Shows a message to the user and puts the focus on the control; views use it for their checks.
    static void ShowMessage(const QString &text);
    static void FocusControl(QWidget *control);
    // Where messages go; tests and unattended runs replace the message box.
    static std::function<void(const QString &)> MessageHandler;

private:
    static QString EventKey(QObject *control, const QString &eventName);
    void ConnectEvent(QObject *control, const QString &eventName, const QString &key);

    QList<QPair<QString, QObject *>> FRegisteredEvents;
    QHash<QString, TNotifyEvent> FCurrentHandlers;
    QList<QMetaObject::Connection> FConnections;
    TNotifyEventMap FHandlerStore;
    bool FEventsOff = false;
};

// Shows the hourglass while it lives (restored also when an error leaves the scope).
class THourglass {
public:
    THourglass();
    ~THourglass();
    THourglass(const THourglass &) = delete;
    THourglass &operator=(const THourglass &) = delete;
};
