#pragma once
// The relationship parts of a package ("_rels/.rels", "xl/_rels/workbook.xml.rels", ...).
#include "spreadsheet/xlsx/xpPXMLSource.h"

#include <QString>
#include <vector>

enum TST_TargetMode { sttmExternal = 0, sttmInternal = 1 };

struct TCT_Relationship {
    QString Id;
    QString Type;
    QString Target;
    TST_TargetMode TargetMode = sttmInternal;
    bool HasTargetMode = false;
};

class TXPDocOPC {
public:
    // Reads the relationships in document order; unknown elements and attributes are ignored.
    void LoadFromStream(TXpSource &source);
    const std::vector<TCT_Relationship> &Relationships() const { return FRelationships; }

private:
    std::vector<TCT_Relationship> FRelationships;
};
