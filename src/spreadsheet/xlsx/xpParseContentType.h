/*
 * Keeps the types declared by extension and those declared by part name as two separate lists. The
 * accessors return references into the object, and the next LoadFromStream replaces the contents.
 */
#pragma once
// The content-types part of a package ("[Content_Types].xml").
#include "spreadsheet/xlsx/xpPXMLSource.h"

#include <QString>
#include <vector>

struct TCT_Default {
    QString Extension;
    QString ContentType;
};

struct TCT_Override {
    QString PartName;
    QString ContentType;
};

class TXPDocContentType {
public:
    void LoadFromStream(TXpSource &source);
    const std::vector<TCT_Default> &Defaults() const { return FDefaults; }
    const std::vector<TCT_Override> &Overrides() const { return FOverrides; }

private:
    std::vector<TCT_Default> FDefaults;
    std::vector<TCT_Override> FOverrides;
};
