#pragma once
// How the sessions of one convert type are filed: the recent-file list's registry subkey, the
// open/save dialog filter, the default extension (without dot) and the section name.
#include <QString>

struct TSessionFileSetting {
    QString RecentListName;
    QString Filter;
    QString DefaultExt;
    QString SessionKind;
};
