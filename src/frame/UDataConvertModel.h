#pragma once
// The base of every option model of a session: it saves its own keys into one section of the
// session file, loads them back (a missing key gives the default), compares itself with another
// model of its class and describes itself for the debug log.
#include "frame/base/UObject.h"

#include <QString>

class TDataConvertModel : public TObject {
public:

    // Writes the model's keys into the section; keys the model does not write stay as they were.
    virtual void SaveToFile(const QString &fileName, const QString &section) = 0;
    // Reads the model's keys from the file under its absolute path.
    virtual void LoadFromFile(const QString &fileName, const QString &section) = 0;
    // The other model is of the same class.
    virtual bool IsEqual(const TDataConvertModel &other) const = 0;
    // Models refresh derived state here after loading.
    virtual void AfterLoad() {}
    // "DataConvertModel class <name>"; models extend it.
    virtual QString Describe();

    // The section a session file is read from, found by a plain search of the whole text:
    // "Load", "Unload", "Import", "Export" or "Convert"; empty when none occurs.
    static QString DetectSessionKind(const QString &fileName);
};
