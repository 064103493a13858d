#pragma once
// The Qt application object with the global exception handler: an exception that escapes an
// event handler is passed to the application object's handler (logged; in the windowed run a
// fault of the program is reported, any other error shown plainly) and the event loop goes on.
#include "frame/UApp.h"
#include "frame/base/UExceptionStat.h"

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
            HandleException(QString::fromUtf8(e.what()), TExceptionStat::IsFault(e));
        } catch (...) {
            HandleException(QStringLiteral("Unknown exception"), true);
        }
        return false;
    }

private:
    static void HandleException(const QString &message, bool fault)
    {
        if (GApp)
            GApp->AppException(message, fault);
    }
};
