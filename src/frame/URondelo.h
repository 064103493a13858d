#pragma once
// This program's application class: the single instance is created on first use.
#include "frame/UFenmarq.h"

class TRondelo : public TFenmarq {
public:
    // The application object, made on first use from the running process's arguments.
    static TApp *GetApp();
    // The same, made from the given process arguments (the program's path first).
    static TApp *GetApp(const QStringList &processArguments);

protected:
    friend class TConvertApp;
    using TFenmarq::TFenmarq;
};
