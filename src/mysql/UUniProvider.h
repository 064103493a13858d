#pragma once
// The data-access provider of a database kind, made by name by the logon driver. Making the MySQL
// one prepares the client library for use.
#include "frame/base/UObject.h"

class TUniProvider : public TObject {};

class TMySQLUniProvider : public TUniProvider {
public:
    TMySQLUniProvider();
};
