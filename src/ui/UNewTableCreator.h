#pragma once
// The database tree's "Create Table": an empty table dialog over the destination database.
#include "frame/base/UObject.h"

#include <QString>

class TDBObjectFactory;

class TNewTableCreator : public TObject {
public:
    // True when a table was created; CreatedTableName then holds the name typed in the dialog.
    bool Execute();

    TDBObjectFactory *ObjectFactory = nullptr;  // set by the creator of this object
    QString CreatedTableName;
};

class QWidget;

// The structure of an existing table in the dialog's view mode.
void ShowTableStructure(TDBObjectFactory &factory, const QString &schema, const QString &table);
// Gives the database tree its "Create Table" and "View Table Structure" dialogs.
void InstallTableDialogs();
