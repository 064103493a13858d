#pragma once
// The base of SQL executors: one operation, run a script text.
#include "frame/base/UObject.h"

#include <QString>

class TSqlExecutor : public TObject {
public:
    // True on success; a failure raises.
    virtual bool Execute(const QString &text) = 0;
};
