#pragma once
// The Qt application object with the global exception handler: an exception that escapes an
// event handler is passed to the application object's handler (logged, reported in the windowed
// run) and the event loop goes on.
#include "frame/UApp.h"

#include <QEvent>
#include <QObject>
#include <exception>

template <class TQtApplication>
class TGuardedApplication : public TQtApplication {
public:
    TGuardedApplication(int &argc, char **argv) : TQtApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return TQtApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            HandleException(QString::fromUtf8(e.what()));
        } catch (...) {
            HandleException(QStringLiteral("Unknown exception"));
        }
        return false;
    }

private:
    static void HandleException(const QString &message)
    {
        if (GApp)
            GApp->AppException(message);
    }
};
