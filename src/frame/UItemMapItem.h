#pragma once
// One row of an item map: whether the item takes part in the run, the source item it reads and
// the destination item it writes.
#include <QString>

class TItemMapItem {
public:
    bool Selected = false;
    QString SourceName;
    QString DestName;

    bool IsEqual(const TItemMapItem &other) const;
};
