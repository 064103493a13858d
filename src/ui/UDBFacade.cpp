/*
 * Passes logon and logoff to the factory's logon object and reads the connection's state. Logon
 * and Logoff need a factory, while IsConnected answers false without one.
 */
#include "ui/UDBFacade.h"

#include "mysql/UDBLogon.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/db/UUniConnection.h"

bool TDBFacade::Logon()
{
    FFactory->GetLogon()->Logoff();
    return FFactory->GetLogon()->LogonByDialog();
}

bool TDBFacade::Logoff()
{
    FFactory->GetLogon()->Logoff();
    return !IsConnected();
}

bool TDBFacade::IsConnected() const
{
    TUniConnection *connection = FFactory ? FFactory->GetConnection() : nullptr;
    return connection && connection->Connected();
}
