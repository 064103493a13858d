/*
 * Resolves the parts of an .xlsx package by following relationships from the package root to the
 * workbook, and from there to its sheets and shared strings. Open must succeed first: it reads the
 * zip directory and the content types, creates the root item and settles on one workbook. An item
 * turns its target into an archive name, derives the name of its own relationship part from that,
 * and loads its children through the container's OpenPart. Items are handed out as plain pointers
 * owned by their parent or by the package, so none may be used after Close.
 */
#include "spreadsheet/xlsx/XLSBookOPC.h"

#include "frame/base/UException.h"

#include <QStringList>
#include <QUrl>

namespace {

const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");
const QString PackageRelationshipsPart = QStringLiteral("_rels/.rels");
const QString UsualWorkbookPart = QStringLiteral("xl/workbook.xml");
const QString BinaryWorkbookMessage = QStringLiteral("The workbook is a binary workbook (.xlsb), which is not supported; save it as .xlsx");

// Resolves "." and ".." segments; a ".." that would leave the package is kept.
QString NormalisePath(const QString &path)
{
    QStringList kept;
    // Skipping empty parts drops a leading or doubled slash: "/xl//a.xml" gives "xl/a.xml", the
    // form without a leading slash that the archive is searched with.
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".")) continue;
        // Only a real segment is cancelled, so "xl/worksheets/../media/a.png" gives
        // "xl/media/a.png", while in "../../a" the second ".." must not remove the first.
        if (segment == QLatin1String("..") && !kept.isEmpty() && kept.last() != QLatin1String("..")) {
            kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

// Strict packages name their relationship types under their own host; the parts they relate are
// the same, so the types are kept under the transitional names that the rest of the reader asks for.
QString CanonicalType(const QString &type)
{
    static const QString strictPrefix = QStringLiteral("http://purl.oclc.org/ooxml/officeDocument/relationships/");
    static const QString transitionalPrefix = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    if (!type.startsWith(strictPrefix)) return type;
    return transitionalPrefix + type.mid(strictPrefix.size());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TOPCItem

TOPCItem::TOPCItem(TOPC_XLSX *container, TOPCItem *parent, const TCT_Relationship &relationship)
    : FContainer(container), FParent(parent), FId(relationship.Id), FType(CanonicalType(relationship.Type)), FTarget(relationship.Target),
      FTargetMode(relationship.TargetMode)
{
}

QString TOPCItem::GetPartName() const
{
    // The root and external targets have no part in the archive. The root must also leave here
    // because the code below uses FParent, which is null for it.
    if (IsRoot() || FTargetMode == sttmExternal) return QString();
    // Targets are URIs: percent escapes stand for the bytes of the name in the archive.
    QString target = QUrl::fromPercentEncoding(FTarget.toUtf8());
    // Done after the decoding, so a backslash written as %5C becomes a separator too.
    target.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (target.startsWith(QLatin1Char('/'))) return NormalisePath(target);
    // A child of the root has an empty base and keeps its target as it is. Below "xl/workbook.xml"
    // the base is "xl", so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
    const QString base = FParent->GetDirectory();
    return NormalisePath(base.isEmpty() ? target : base + QLatin1Char('/') + target);
}

QString TOPCItem::GetDirectory() const
{
    const QString name = GetPartName();
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : name.left(slash);
}

QString TOPCItem::GetRelsName() const
{
    const QString name = GetPartName();
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString directory = slash < 0 ? QString() : name.left(slash);
    const QString file = slash < 0 ? name : name.mid(slash + 1);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the root's empty name gives
    // "_rels/.rels". Passing both arguments in one call keeps a "%2" inside the directory name
    // from being replaced.
    return directory.isEmpty() ? QStringLiteral("_rels/%1.rels").arg(file) : QStringLiteral("%1/_rels/%2.rels").arg(directory, file);
}

void TOPCItem::ReadRelationships()
{
    if (FRelationshipsRead) return;
    // Set before the reading, so a relationship part that fails to parse raises once; later calls
    // find the item without children.
    FRelationshipsRead = true;
    if (!IsRoot() && FTargetMode == sttmExternal) return;
    std::unique_ptr<TXLSOwnerStream> stream = FContainer->OpenPart(GetRelsName());
    if (!stream) return;
    TXPDocOPC document;
    document.LoadFromStream(*stream);
    for (const TCT_Relationship &relationship : document.Relationships()) {
        const QString key = relationship.Id.toLower();
        // The first of several equal ids wins; the others can still be reached by index and by
        // type. The position is the size before the append, so this must come before the
        // push_back.
        if (!FChildById.contains(key)) FChildById.insert(key, static_cast<int>(FChildren.size()));
        // Each child is held by its own pointer, so the addresses given to callers stay valid
        // while the vector grows.
        FChildren.push_back(std::make_unique<TOPCItem>(FContainer, this, relationship));
    }
}

int TOPCItem::ChildCount()
{
    ReadRelationships();
    return static_cast<int>(FChildren.size());
}

TOPCItem *TOPCItem::Child(int index)
{
    ReadRelationships();
    // An index out of range raises std::out_of_range; a negative one turns into a huge unsigned
    // value and ends the same way.
    return FChildren.at(static_cast<std::size_t>(index)).get();
}

TOPCItem *TOPCItem::FindById(const QString &id)
{
    ReadRelationships();
    const auto it = FChildById.constFind(id.toLower());
    return it == FChildById.constEnd() ? nullptr : FChildren[static_cast<std::size_t>(*it)].get();
}

bool TOPCItem::FindByType(const QString &type, std::vector<TOPCItem *> &list)
{
    ReadRelationships();
    bool any = false;
    for (const auto &child : FChildren)
        if (child->FType == type) {
            // Matches are appended in file order and the caller's list is not cleared first.
            list.push_back(child.get());
            any = true;
        }
    return any;
}

TOPCItem *TOPCItem::FindOneByType(const QString &type)
{
    std::vector<TOPCItem *> found;
    FindByType(type, found);
    if (found.size() > 1) throw Exception(QStringLiteral("OPC: only one item of type %1 excpected").arg(type));
    return found.empty() ? nullptr : found.front();
}

// ---------------------------------------------------------------------------------------------
// Content types

QString TOPC_ContentTypes::ContentTypeOf(const QString &partName) const
{
    // Override keys carry a leading slash and archive names do not, so "xl/Workbook.xml" is looked
    // up as "/xl/workbook.xml".
    const QString key = QLatin1Char('/') + partName.toLower();
    const auto over = Overrides.constFind(key);
    if (over != Overrides.constEnd()) return *over;
    const qsizetype dot = partName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : Defaults.value(partName.mid(dot + 1).toLower());
}

// ---------------------------------------------------------------------------------------------
// TOPC_XLSX

TOPC_XLSX::TOPC_XLSX() = default;
TOPC_XLSX::~TOPC_XLSX() { Close(); }

void TOPC_XLSX::Warn(const QString &text) const
{
    if (OnWarning) OnWarning(text);
}

void TOPC_XLSX::Close()
{
    // FWorkbook only points into one of the two owners released next. The fallback item goes
    // before the root, which is its parent.
    FWorkbook = nullptr;
    FFallbackWorkbook.reset();
    FRoot.reset();
    FContentTypes = TOPC_ContentTypes();
    FZip.Close();
}

void TOPC_XLSX::Open(QIODevice *stream, const TXLSZipLimits &limits)
{
    // The root item marks the package as open. An Open that fails after creating it leaves it set,
    // so Close must be called before another try.
    if (FRoot) throw Exception(QStringLiteral("OPC is allready open"));
    FZip.SetLimits(limits);
    FZip.OnWarning = OnChecksumMismatch;
    FZip.OpenRead(stream);
    // Must come before the workbook check below, which asks for the content type.
    ReadContentTypes();

    TCT_Relationship root;
    root.Type = QStringLiteral("__ROOT__");
    FRoot = std::make_unique<TOPCItem>(this, nullptr, root);

    TOPCItem *workbook = FindWorkbook();
    const QString partName = workbook->GetPartName();
    // Either sign is enough: the name ends in ".bin", or the declared content type contains
    // ".binary.". FWorkbook is set only after this test, so a refused workbook is never handed
    // out.
    if (partName.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) ||
        FContentTypes.ContentTypeOf(partName).contains(QLatin1String(".binary."), Qt::CaseInsensitive))
        throw Exception(BinaryWorkbookMessage);
    FWorkbook = workbook;
}

TOPCItem *TOPC_XLSX::FindWorkbook()
{
    std::vector<TOPCItem *> documents;
    QString damage;
    try {
        // The relationships are parsed inside this call, before anything is added to the list, so
        // after a parse error the list is empty and the search goes on to the usual place.
        FRoot->FindByType(OPCRelType::OfficeDocument, documents);
    } catch (const Exception &e) {
        damage = QStringLiteral("are damaged (%1)").arg(e.Message());
    }
    if (documents.size() > 1) throw Exception(QStringLiteral("More than one workbook in OPC"));
    if (documents.size() == 1) {
        TOPCItem *workbook = documents.front();
        if (workbook->TargetMode() == sttmExternal) throw Exception(QStringLiteral("Can not find workbook in OPC"));
        const QString partName = workbook->GetPartName();
        // A named part that is absent is still returned when the usual one is absent too; opening
        // it later then reports the name the package gave.
        if (FZip.IndexOf(partName) >= 0 || FZip.IndexOf(UsualWorkbookPart) < 0) return workbook;
        damage = QStringLiteral("name a workbook part %1 that the file lacks").arg(partName);
    } else if (damage.isEmpty()) {
        // Reached with no text only when the relationships were read without error, or there were
        // none to read, and no workbook was found.
        damage = FZip.IndexOf(PackageRelationshipsPart) < 0 ? QStringLiteral("are missing") : QStringLiteral("name no workbook");
    }
    // Other readers find the data where every writer puts it; so does this one, and says so.
    if (FZip.IndexOf(UsualWorkbookPart) < 0) {
        if (FZip.IndexOf(QStringLiteral("xl/workbook.bin")) >= 0) throw Exception(BinaryWorkbookMessage);
        throw Exception(QStringLiteral("Can not find workbook in OPC"));
    }
    Warn(QStringLiteral("the package relationships %1 %2; the workbook is read from %3")
             .arg(PackageRelationshipsPart, damage, UsualWorkbookPart));
    TCT_Relationship relationship;
    relationship.Type = OPCRelType::OfficeDocument;
    relationship.Target = UsualWorkbookPart;
    // With the root as parent the target resolves from the package root, and the item finds its
    // sheets through "xl/_rels/workbook.xml.rels". It is kept apart from the root's own children.
    FFallbackWorkbook = std::make_unique<TOPCItem>(this, FRoot.get(), relationship);
    return FFallbackWorkbook.get();
}

void TOPC_XLSX::ReadContentTypes()
{
    std::unique_ptr<TXLSOwnerStream> stream(new TXLSOwnerStream(FZip.OpenFile(ContentTypesPart), ContentTypesPart));
    TXPDocContentType document;
    document.LoadFromStream(*stream);
    for (const TCT_Default &d : document.Defaults()) {
        const QString key = d.Extension.toLower();
        // The first entry for an extension wins, as does the first override for a part name below.
        if (!FContentTypes.Defaults.contains(key)) FContentTypes.Defaults.insert(key, d.ContentType);
    }
    for (const TCT_Override &o : document.Overrides()) {
        QString key = o.PartName.toLower();
        if (!key.startsWith(QLatin1Char('/'))) key.prepend(QLatin1Char('/'));
        if (!FContentTypes.Overrides.contains(key)) FContentTypes.Overrides.insert(key, o.ContentType);
    }
}

std::unique_ptr<TXLSOwnerStream> TOPC_XLSX::OpenPart(const QString &partName)
{
    const int index = FZip.IndexOf(partName);
    // A missing part is no error here: ReadRelationships takes it as an item without children.
    if (index < 0) return nullptr;
    return std::make_unique<TXLSOwnerStream>(FZip.OpenEntry(index), partName);
}

std::unique_ptr<TXLSOwnerStream> TOPC_XLSX::OpenItem(const TOPCItem *item)
{
    const QString partName = item->GetPartName();
    return std::make_unique<TXLSOwnerStream>(FZip.OpenFile(partName), partName);
}

std::unique_ptr<TXLSOwnerStream> TOPC_XLSX::GetWorkbook() { return FWorkbook ? OpenItem(FWorkbook) : nullptr; }

std::unique_ptr<TXLSOwnerStream> TOPC_XLSX::GetSharedStrings()
{
    // Gives none both before a workbook is open and when no shared strings are related; several
    // such relationships raise an error.
    TOPCItem *item = FWorkbook ? FWorkbook->FindOneByType(OPCRelType::SharedStrings) : nullptr;
    return item ? OpenItem(item) : nullptr;
}

TOPCItem *TOPC_XLSX::GetSheetItem(const QString &id) const { return FWorkbook ? FWorkbook->FindById(id) : nullptr; }

std::unique_ptr<TXLSOwnerStream> TOPC_XLSX::GetSheet(const QString &id)
{
    TOPCItem *item = GetSheetItem(id);
    if (!item) throw Exception(QStringLiteral("Can not find worksheet in OPC"));
    // The type was made canonical when the item was built, so sheets of Strict packages pass this
    // comparison as well.
    if (item->Type() != OPCRelType::Worksheet)
        throw Exception(QStringLiteral("OPC Item is not of excpected type \"%1\"").arg(OPCRelType::Worksheet));
    return OpenItem(item);
}

bool TOPC_XLSX::IsChartsheet(const QString &id) const
{
    const TOPCItem *item = GetSheetItem(id);
    return item && item->Type() == OPCRelType::Chartsheet;
}
