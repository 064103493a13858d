#pragma once
// The choice of the items of a source set (in this system: the files of a folder).
#include "frame/UDataConvertModel.h"

#include <QStringList>

class TSourceOptions;

class TSourceSetChoiceOptions : public TDataConvertModel {
public:
    virtual QString GetRelativeName(const QString &fullPath) { return fullPath; }
    virtual QString GetFullName(const QString &name) { return name; }
    virtual QString GetFirstFile() = 0;
    virtual int GetItemCount() = 0;
    // Points the source options at item index.
    virtual void SelectItem(TSourceOptions *sourceOptions, int index) = 0;
    virtual int IndexOfItem(const QString &name) = 0;
    virtual QStringList GetItemNames() = 0;
    virtual QString GetFolder() = 0;
    virtual QString GetItemShortName(const QString &fullPath) { return fullPath; }
    // After a run, with the source files of the items that succeeded; the files it could not move.
    virtual int HandleConvertedItems(const QStringList &) { return 0; }
    // HandleConvertedItems moves the files it gets out of the set's folder.
    virtual bool MovesConvertedItems() const { return false; }
};
