#pragma once
// The main window's view of the logged-on database: logon through the dialog, logoff, state.
#include "frame/base/UObject.h"

class TDBObjectFactory;

class TDBFacade : public TObject {
public:
    void SetFactory(TDBObjectFactory *factory) { FFactory = factory; }
    TDBObjectFactory *Factory() const { return FFactory; }
    // Logs off, then shows the logon dialog; answers whether a connection stands.
    bool Logon();
    // Answers whether the connection is closed afterwards.
    bool Logoff();
    bool IsConnected() const;

private:
    TDBObjectFactory *FFactory = nullptr;
};
