#pragma once
// Whether the start dialog shows when the main window first appears (the user can turn it off).
#include <QString>

class TAppSettings {
public:
    static bool ShowLaunch;
    static const QString RegistryKey;  // "Software\Korvanta\Rondelo"

    // ShowLaunch := not "NotShowLaunch" read as a boolean (missing or unreadable: shown).
    static void LoadShowLaunch();
    // Writes "NotShowLaunch" as "-1" or "0".
    static void SaveShowLaunch();
};
