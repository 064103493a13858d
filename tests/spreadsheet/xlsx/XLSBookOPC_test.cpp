// Part names of a package resolved from relationship targets.
#include "spreadsheet/xlsx/XLSBookOPC.h"

#include <gtest/gtest.h>

namespace {

// Id and Type are the same for every relationship built here, so results can differ only by the
// target and its mode, which is internal unless a caller says otherwise.
TCT_Relationship Rel(const char *target, TST_TargetMode mode = sttmInternal)
{
    TCT_Relationship r;
    r.Id = QStringLiteral("rId1");
    r.Type = QStringLiteral("urn:type");
    r.Target = QString::fromUtf8(target);
    r.TargetMode = mode;
    return r;
}

TEST(PackagePartNames, TargetsResolveAgainstTheirParentPart)
{
    struct Case {
        // A leading slash makes no difference at this level: the first two cases expect the same
        // names.
        const char *parentTarget;  // the parent's target under the package root
        const char *target;
        // The target replaces the last segment of the parent's name: from
        // xl/worksheets/sheet1.xml, "../drawings/drawing1.xml" drops sheet1.xml, then worksheets,
        // giving xl/drawings/drawing1.xml. A target with a leading slash ignores the parent's
        // folder, and %20 becomes a space.
        const char *partName;
        const char *relsName;
    } cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"},
        {"/xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels"},
        {"xl/worksheets/sheet1.xml", "../drawings/drawing1.xml", "xl/drawings/drawing1.xml", "xl/drawings/_rels/drawing1.xml.rels"},
        {"xl/workbook.xml", "/xl/styles.xml", "xl/styles.xml", "xl/_rels/styles.xml.rels"},
        {"xl/workbook.xml", "./sharedStrings.xml", "xl/sharedStrings.xml", "xl/_rels/sharedStrings.xml.rels"},
        {"xl/workbook.xml", "worksheets/sheet%201.xml", "xl/worksheets/sheet 1.xml", "xl/worksheets/_rels/sheet 1.xml.rels"},
        {"workbook.xml", "../../outside.xml", "../../outside.xml", "../../_rels/outside.xml.rels"},
    };
    TCT_Relationship root;
    root.Type = QStringLiteral("__ROOT__");
    for (const Case &c : cases) {
        // Each item takes a pointer to its parent, so the chain is declared from the root down and
        // destroyed in reverse.
        TOPCItem rootItem(nullptr, nullptr, root);
        TOPCItem parent(nullptr, &rootItem, Rel(c.parentTarget));
        TOPCItem child(nullptr, &parent, Rel(c.target));
        EXPECT_EQ(child.GetPartName(), QString::fromUtf8(c.partName)) << c.target;
        EXPECT_EQ(child.GetRelsName(), QString::fromUtf8(c.relsName)) << c.target;
    }
    TOPCItem rootItem(nullptr, nullptr, root);
    // The root follows the same naming pattern with an empty part name: "_rels/", nothing, then
    // ".rels".
    EXPECT_EQ(rootItem.GetRelsName(), QStringLiteral("_rels/.rels"));
}

TEST(PackagePartNames, ExternalTargetsNameNoPart)
{
    TCT_Relationship root;
    root.Type = QStringLiteral("__ROOT__");
    TOPCItem rootItem(nullptr, nullptr, root);
    TOPCItem link(nullptr, &rootItem, Rel("https://example.invalid/a/b.xlsx", sttmExternal));
    // The external address stays as written, with no parent folder put before it.
    EXPECT_EQ(link.Target(), QStringLiteral("https://example.invalid/a/b.xlsx"));
    EXPECT_TRUE(link.GetPartName().isEmpty());
    EXPECT_EQ(link.ChildCount(), 0);
}

}  // namespace
