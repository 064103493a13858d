/*
 * Hands out the shared application object, creating it on demand.
 */
#include "frame/URondelo.h"

#include <QCoreApplication>

TApp *TRondelo::GetApp()
{
    if (GApp)
        return GApp;
    return GetApp(QCoreApplication::arguments());
}

// The arguments matter only when the object does not exist yet.
TApp *TRondelo::GetApp(const QStringList &processArguments)
{
    if (!GApp)
        CreateApp<TRondelo>(processArguments);
    return GApp;
}
