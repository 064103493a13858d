#pragma once
// An Open Packaging Conventions package over a zip archive: the content types, the tree of parts
// that the relationship parts describe, and streams over the parts the workbook reader asks for.
//
// Relationship parts are read when an item's children are first asked for, so only the parts on
// the way to the sheet data are ever parsed: a damaged drawing, chart or properties part cannot
// stop an import, and relationships that form a cycle are never walked.
#include "spreadsheet/xlsx/XLSBookZip.h"
#include "spreadsheet/xlsx/XLSZip.h"
#include "spreadsheet/xlsx/xpParseContentType.h"
#include "spreadsheet/xlsx/xpParseOPC.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TOPC_XLSX;

namespace OPCRelType {
inline const QString OfficeDocument = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
inline const QString Styles = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
inline const QString SharedStrings = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings");
inline const QString Worksheet = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
inline const QString Chartsheet = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet");
inline const QString Dialogsheet = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/dialogsheet");
inline const QString Macrosheet = QStringLiteral("http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet");
inline const QString IntlMacrosheet = QStringLiteral("http://schemas.microsoft.com/office/2006/relationships/xlIntlMacrosheet");
inline const QString CoreProperties = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties");
}  // namespace OPCRelType

// One part of the package, as a relationship of its parent names it. Its type is kept under the
// transitional name also when a Strict package writes it. The root item stands for the
// package itself: no target, type "__ROOT__".
class TOPCItem {
public:
    TOPCItem(TOPC_XLSX *container, TOPCItem *parent, const TCT_Relationship &relationship);
    TOPCItem(const TOPCItem &) = delete;
    TOPCItem &operator=(const TOPCItem &) = delete;

    TOPCItem *Parent() const { return FParent; }
    const QString &GetId() const { return FId; }
    const QString &Type() const { return FType; }
    const QString &Target() const { return FTarget; }
    TST_TargetMode TargetMode() const { return FTargetMode; }
    bool IsRoot() const { return FParent == nullptr; }

    // The part's name inside the archive ("xl/worksheets/sheet1.xml"); targets are resolved against
    // the directory of the parent part, "/..." is absolute, "." and ".." segments are resolved.
    // A target that climbs above the package root keeps its ".." and is then not found.
    QString GetPartName() const;
    QString GetDirectory() const;
    QString GetRelsName() const;

    // The children (read from the relationship part on first use; none when the archive has no
    // such part).
    int ChildCount();
    TOPCItem *Child(int index);
    // The child with this relationship id (compared without regard to case), or none.
    TOPCItem *FindById(const QString &id);
    bool FindByType(const QString &type, std::vector<TOPCItem *> &list);
    // The only child of this type; none when there is none; an error when there are several.
    TOPCItem *FindOneByType(const QString &type);

private:
    void ReadRelationships();

    TOPC_XLSX *FContainer;
    TOPCItem *FParent;
    QString FId;
    QString FType;
    QString FTarget;
    TST_TargetMode FTargetMode = sttmInternal;
    bool FRelationshipsRead = false;
    std::vector<std::unique_ptr<TOPCItem>> FChildren;
    QHash<QString, int> FChildById;  // lower-cased id -> position
};

struct TOPC_ContentTypes {
    QHash<QString, QString> Defaults;   // lower-cased extension -> content type
    QHash<QString, QString> Overrides;  // lower-cased part name with leading "/" -> content type
    // The content type of a part: its override, else the default of its extension.
    QString ContentTypeOf(const QString &partName) const;
};

class TOPC_XLSX {
public:
    TOPC_XLSX();
    ~TOPC_XLSX();

    // Opens the package: zip directory, content types, the root's relationships and exactly one
    // office document. The stream is the caller's and must stay open. When the package
    // relationships are damaged or missing, or name no workbook part, "xl/workbook.xml" is taken
    // with a warning, as that is where every writer puts it.
    void Open(QIODevice *stream, const TXLSZipLimits &limits = TXLSZipLimits());
    void Close();
    bool IsOpen() const { return FRoot != nullptr; }

    TXLSZipArchive &Zip() { return FZip; }
    const TOPC_ContentTypes &ContentTypes() const { return FContentTypes; }
    TOPCItem *Root() const { return FRoot.get(); }
    TOPCItem *Workbook() const { return FWorkbook; }

    // A stream over the item's part; "Can not find file %s in ZIP" when the archive lacks it.
    std::unique_ptr<TXLSOwnerStream> OpenItem(const TOPCItem *item);
    // A stream over the named part, or none when the archive lacks it.
    std::unique_ptr<TXLSOwnerStream> OpenPart(const QString &partName);

    std::unique_ptr<TXLSOwnerStream> GetWorkbook();
    std::unique_ptr<TXLSOwnerStream> GetSharedStrings();  // none when not related
    // The workbook's child with this id; none when there is none.
    TOPCItem *GetSheetItem(const QString &id) const;
    // The worksheet part of this id: "Can not find worksheet in OPC" when the id names nothing,
    // "OPC Item is not of excpected type ..." when it names another kind of part.
    std::unique_ptr<TXLSOwnerStream> GetSheet(const QString &id);
    bool IsChartsheet(const QString &id) const;

    // Damage that the package reads past without a change to the values (a fallback taken).
    std::function<void(const QString &)> OnWarning;
    // A part read despite its checksum: its values may differ from those written.
    std::function<void(const QString &)> OnChecksumMismatch;

private:
    void ReadContentTypes();
    TOPCItem *FindWorkbook();
    void Warn(const QString &text) const;

    TXLSZipArchive FZip;
    TOPC_ContentTypes FContentTypes;
    std::unique_ptr<TOPCItem> FRoot;
    TOPCItem *FWorkbook = nullptr;
    std::unique_ptr<TOPCItem> FFallbackWorkbook;  // the workbook found without the package relationships
};
