#pragma once
// The import settings kept in "config.ini" ([DBImport]) in the per-user application-data folder
// "Rondelo". DefaultFieldType, when not empty, is the column type given to text columns of a new
// table and to columns without a type. Read once at start, written by the settings dialog.
#include <QString>

class TDBImportSettings {
public:
    static QString DefaultFieldType;

    // "<application data>/Rondelo/config.ini"; the folder is created when missing and it can be.
    static QString ConfigFileName();
    // Reads the setting when the file exists; a folder or file that cannot be read leaves the
    // setting as it was and is only logged, so the start of the program never fails on it.
    static void Load();
    // Writes the setting, creating the file when needed; raises when the folder or file cannot be
    // written.
    static void Save();
};
