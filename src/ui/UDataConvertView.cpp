/*
 * Connects Qt signals to named events and looks up the handler each time one fires.
 * SetEventHandler makes the connection on first use and later only swaps the handler.
 * DisableEvents moves the handlers of registered events into a store and EnableEvents brings them
 * back, while the Qt connections stay in place. Errors from a handler end in ShowMessage.
 */
#include "ui/UDataConvertView.h"

#include "frame/base/UException.h"
#include "ui/UFileNameEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QWidget>

std::function<void(const QString &)> TDataConvertView::MessageHandler;

TDataConvertView::~TDataConvertView()
{
    // The connected lambdas hold this view, and a control may outlive it, so the connections are
    // cut here.
    for (const auto &connection : FConnections)
        QObject::disconnect(connection);
}

QString TDataConvertView::EventKey(QObject *control, const QString &eventName)
{
    // The object name is the identity, so controls of one view need distinct names to keep
    // separate handlers.
    return control->objectName() + QLatin1Char('.') + eventName;
}

void TDataConvertView::RegisterEvent(QObject *control, const QString &eventName)
{
    FRegisteredEvents.append({EventKey(control, eventName), control});
}

// Only events passed to RegisterEvent are switched off; others go on firing. Set the handlers
// before the first call, because the empty entry made here counts as connected in SetEventHandler.
void TDataConvertView::DisableEvents()
{
    for (const auto &entry : FRegisteredEvents) {
        FHandlerStore.AddHandler(entry.first, FCurrentHandlers.value(entry.first));
        FCurrentHandlers[entry.first] = TNotifyEvent();
    }
    FEventsOff = true;
}

void TDataConvertView::EnableEvents()
{
    for (const auto &entry : FRegisteredEvents)
        FCurrentHandlers[entry.first] = FHandlerStore.GetHandler(entry.first);
    FEventsOff = false;
}

void TDataConvertView::SetEventHandler(QObject *control, const QString &eventName, TNotifyEvent handler)
{
    const QString key = EventKey(control, eventName);
    // A known key means the signal is already connected. Connecting again would run the handler
    // twice for one change.
    const bool connected = FCurrentHandlers.contains(key);
    FCurrentHandlers[key] = std::move(handler);
    if (!connected)
        ConnectEvent(control, eventName, key);
}

TNotifyEvent TDataConvertView::GetEventHandler(QObject *control, const QString &eventName) const
{
    return FCurrentHandlers.value(EventKey(control, eventName));
}

void TDataConvertView::ConnectEvent(QObject *control, const QString &eventName, const QString &key)
{
    // The handler is looked up when the event fires, so switching it off takes effect at once.
    auto fire = [this, control, key] {
        // The copy keeps the function alive while it runs, even if it replaces or disables its own
        // entry.
        const TNotifyEvent handler = FCurrentHandlers.value(key);
        if (!handler)
            return;
        // An error must not unwind through the window system: the user sees it and the page stays.
        try {
            handler(control);
        } catch (const std::exception &error) {
            ShowMessage(QString::fromUtf8(error.what()));
        }
    };
    const bool change = eventName == QLatin1String("OnChange");
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && change) {
        FConnections << QObject::connect(combo, &QComboBox::activated, combo, fire);
        if (combo->isEditable() && combo->lineEdit())
            FConnections << QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, fire);
    } else if (auto *file = qobject_cast<TFileNameEdit *>(control); file && change && file->ChangeOnCommit()) {
        // A file-name edit without ChangeOnCommit fails this test and goes on to the tests below.
        FConnections << QObject::connect(file, &TFileNameEdit::FileNameCommitted, file, fire);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control); edit && change) {
        FConnections << QObject::connect(edit, &QLineEdit::textChanged, edit, fire);
    } else if (auto *spin = qobject_cast<QSpinBox *>(control); spin && change) {
        FConnections << QObject::connect(spin, &QSpinBox::valueChanged, spin, fire);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control);
               button && eventName == QLatin1String("OnClick")) {
        if (button->isCheckable())
            FConnections << QObject::connect(button, &QAbstractButton::toggled, button, fire);
        else
            FConnections << QObject::connect(button, &QAbstractButton::clicked, button, fire);
    } else {
        // An unsupported pair, such as "OnClick" on a combo box, fails during set-up instead of
        // leaving a control that silently does nothing.
        throw Exception(QStringLiteral("Can not bind event %1 of '%2'").arg(eventName, control->objectName()));
    }
}

void TDataConvertView::DoChange(QObject *sender)
{
    if (OnChange)
        OnChange(sender);
}

void TDataConvertView::ShowMessage(const QString &text)
{
    if (MessageHandler) {
        MessageHandler(text);
        return;
    }
    // With no active window the parent is null and the box opens as a window of its own.
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text);
}

void TDataConvertView::FocusControl(QWidget *control)
{
    // Accepts null, and leaves the focus where it is when the control is disabled.
    if (control && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

THourglass::THourglass()
{
    // Override cursors stack, so nested hourglasses keep the wait cursor until the outermost one
    // ends.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

THourglass::~THourglass()
{
    QApplication::restoreOverrideCursor();
}
