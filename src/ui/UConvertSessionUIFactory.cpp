/*
 * Makes the parts of a convert wizard, choosing them by source or destination type name, or by the
 * kind of conversion: one to one, many to one or many to many. Per-type parts come from the
 * session object factory, which finds a class name by type and role; generic parts that must be
 * told their type are constructed here instead. Packages and controllers are made by separate
 * methods whose tests have to agree, so that a controller meets the controls it expects. A choice
 * without a part ends in an Exception or in a null or bare part.
 */
#include "ui/UConvertSessionUIFactory.h"

#include "frame/UConvertApp.h"
#include "frame/UConvertSessionObjectFactory.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/base/UException.h"
#include "frame/base/URttiUtil.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UConvertSessionExecuteController.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UExcelSourceController.h"
#include "ui/UExcelSourceUIPackage.h"
#include "ui/UFieldMapController.h"
#include "ui/UFieldMapView.h"
#include "ui/UGridPreviewController.h"
#include "ui/UTableDestController.h"
#include "ui/UTableDestUIPackage.h"
#include "ui/UWizardPages.h"
#include "ui/UBatchConvertUIPackage.h"
#include "ui/UDestFileController.h"
#include "ui/UDestFileUIPackage.h"
#include "ui/UDestFolderController.h"
#include "ui/UDestFolderUIPackage.h"
#include "ui/UDestSetContainController.h"
#include "ui/UFileDestController.h"
#include "ui/UFileDestUIPackage.h"
#include "ui/UFileExportController.h"
#include "ui/UFolderContainController.h"
#include "ui/UFolderContainUIPackage.h"
#include "ui/UFolderChoiceController.h"
#include "ui/UFolderChoiceUIPackage.h"
#include "ui/UNItemConvertSessionExecuteController.h"
#include "ui/UNItemSourceSetController.h"
#include "ui/UNItemSourceSetUIPackage.h"
#include "ui/UItemMapUIPackage.h"
#include "ui/UNItemConvertExecuteUIPackage.h"
#include "ui/UNItemDestSetController.h"
#include "ui/UNItemDestSetUIPackage.h"
#include "ui/UNToNItemMapController.h"
#include "ui/UShowDataSourceController.h"
#include "ui/UShowDataSourceUIPackage.h"

// Registers parts that can be made from the class alone. Parts whose constructor takes a type
// name, such as TFileDestUIPackage, are absent because the New methods below construct them
// directly.
void RegisterWizardClasses()
{
    TRttiUtil::RegisterClassType<TExcelSourceUIPackage>();
    TRttiUtil::RegisterClassType<TExcelSourceController>();
    TRttiUtil::RegisterClassType<TTableDestUIPackage>();
    TRttiUtil::RegisterClassType<TTableDestController>();
    // The parts of file and folder destinations that need no type to be made.
    TRttiUtil::RegisterClassType<TDestFileUIPackage>();
    TRttiUtil::RegisterClassType<TDestFileController>();
    TRttiUtil::RegisterClassType<TDestFolderUIPackage>();
    TRttiUtil::RegisterClassType<TDestFolderController>();
    TRttiUtil::RegisterClassType<TItemMapUIPackage>();
    TRttiUtil::RegisterClassType<TFolderChoiceUIPackage>();
    TRttiUtil::RegisterClassType<TFolderChoiceController>();
}

namespace {

// Class names as the type lookup returns them for the generic parts, without the leading T of the
// C++ class. They are compared as exact text, so a name changed here or in the lookup alone would
// send the type to the factory's own creation.
const QString ShortShowDataSourceUIPackage = QStringLiteral("ShowDataSourceUIPackage");
const QString ShortShowDataSourceController = QStringLiteral("ShowDataSourceController");
const QString ShortFileDestUIPackage = QStringLiteral("FileDestUIPackage");
const QString ShortFileDestController = QStringLiteral("FileDestController");
const QString ShortFolderContainUIPackage = QStringLiteral("FolderContainUIPackage");
const QString ShortFolderContainController = QStringLiteral("FolderContainController");

// Returns the exception and leaves the throwing to the caller, whose body then needs no return
// value. For a "DestType" of "TableSet" the text contains "Error DestType: TableSet".
Exception MissingItemMapPart(const QString &operation, const QString &side, const QString &type)
{
    return Exception(QStringLiteral("TConvertSessionObjectFactory.%1 Error %2: %3, this program has no item map "
                                    "part of any type")
                         .arg(operation, side, type));
}

} // namespace

// Looked up anew on each call, so the global factory may be set at any time before the first part
// is asked for. Callers get a reference and need no null test of their own.
TConvertSessionObjectFactory &TConvertSessionUIFactory::SessionFactory()
{
    if (!GSessionObjectFactory)
        throw Exception(QStringLiteral("No session object factory"));
    return *GSessionObjectFactory;
}

// Lets a caller treat whatever is left after its many to one and many to many branches as one to
// one. The operation is the name of the calling method and serves the message only.
void TConvertSessionUIFactory::RequireKnownKind(const QString &operation, const TConvertTypeOptions &options)
{
    // Only a set destination fed by a single source is of none of the kinds.
    if (!options.Is1To1() && !options.IsNTo1() && !options.IsNToN())
        throw Exception(QStringLiteral("TConvertSessionObjectFactory.%1 Error ConvertTypeOptions: %2")
                            .arg(operation, options.GetDescriptionText()));
}

std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewSourceUIPackage(const QString &sourceType)
{
    TConvertSessionObjectFactory &factory = SessionFactory();
    // The generic package serves several types and has to know which, so it is constructed with
    // the type's OriginName. Any other class name is left to the factory, which gets the full type
    // name.
    if (factory.GetSourceTypeClass(sourceType, QStringLiteral("SourceUIPackage")) == ShortShowDataSourceUIPackage)
        return std::make_unique<TShowDataSourceUIPackage>(TConvertSessionObjectFactory::OriginName(sourceType));
    return SessionFactory().NewSourceRole<TSourceUIPackage>(sourceType, QStringLiteral("SourceUIPackage"));
}

std::unique_ptr<TSourceController> TConvertSessionUIFactory::NewSourceController(const QString &sourceType)
{
    TConvertSessionObjectFactory &factory = SessionFactory();
    // The controller is looked up under a role of its own, so a type's two entries have to name a
    // package and a controller that fit each other.
    if (factory.GetSourceTypeClass(sourceType, QStringLiteral("SourceController")) == ShortShowDataSourceController)
        return std::make_unique<TShowDataSourceController>(TConvertSessionObjectFactory::OriginName(sourceType));
    return SessionFactory().NewSourceRole<TSourceController>(sourceType, QStringLiteral("SourceController"));
}

// No generic class is singled out for this role; the factory makes whatever class the type names.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewSourceSetChoiceUIPackage(const QString &sourceType)
{
    return SessionFactory().NewSourceRole<TPartUIPackage>(sourceType, QStringLiteral("SourceSetChoiceUIPackage"));
}

std::unique_ptr<TDataConvertController>
TConvertSessionUIFactory::NewSourceSetChoiceController(const QString &sourceType)
{
    return SessionFactory().NewSourceRole<TDataConvertController>(sourceType,
                                                                 QStringLiteral("SourceSetChoiceController"));
}

std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewDestUIPackage(const QString &destType)
{
    // The file part is told the destination type as it stands, while the generic source parts
    // above are given an OriginName.
    if (SessionFactory().GetDestTypeClass(destType, QStringLiteral("DestUIPackage")) == ShortFileDestUIPackage)
        return std::make_unique<TFileDestUIPackage>(destType);
    return SessionFactory().NewDestRole<TPartUIPackage>(destType, QStringLiteral("DestUIPackage"));
}

std::unique_ptr<TDestController> TConvertSessionUIFactory::NewDestController(const QString &destType)
{
    // Repeats the package's test under the controller's role, so both generic parts are built for
    // the same type name.
    if (SessionFactory().GetDestTypeClass(destType, QStringLiteral("DestController")) == ShortFileDestController)
        return std::make_unique<TFileDestController>(destType);
    return SessionFactory().NewDestRole<TDestController>(destType, QStringLiteral("DestController"));
}

std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewFileExportUIPackage(const QString &destType)
{
    return SessionFactory().NewDestRole<TPartUIPackage>(destType, QStringLiteral("FileExportUIPackage"));
}

std::unique_ptr<TFileExportController> TConvertSessionUIFactory::NewFileExportController(const QString &destType)
{
    return SessionFactory().NewDestRole<TFileExportController>(destType, QStringLiteral("FileExportController"));
}

std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewDestSetContainUIPackage(const QString &destType)
{
    // The folder part needs the type name in its constructor, which creation by class alone could
    // not give it.
    if (SessionFactory().GetDestTypeClass(destType, QStringLiteral("DestSetContainUIPackage")) ==
        ShortFolderContainUIPackage)
        return std::make_unique<TFolderContainUIPackage>(destType);
    return SessionFactory().NewDestRole<TPartUIPackage>(destType, QStringLiteral("DestSetContainUIPackage"));
}

std::unique_ptr<TDestSetContainController>
TConvertSessionUIFactory::NewDestSetContainController(const QString &destType)
{
    if (SessionFactory().GetDestTypeClass(destType, QStringLiteral("DestSetContainController")) ==
        ShortFolderContainController)
        return std::make_unique<TFolderContainController>(destType);
    return SessionFactory().NewDestRole<TDestSetContainController>(destType,
                                                                   QStringLiteral("DestSetContainController"));
}

// Ends in the exception for every source type, so a caller that gets this far must be ready to
// catch it. The two methods below do the same for destination types.
std::unique_ptr<TItemMapListController> TConvertSessionUIFactory::NewItemMapListController(const QString &sourceType)
{
    throw MissingItemMapPart(QStringLiteral("NewItemMapListController"), QStringLiteral("SourceType"), sourceType);
}

std::unique_ptr<TItemMapGridController> TConvertSessionUIFactory::NewItemMapGridController(const QString &destType)
{
    throw MissingItemMapPart(QStringLiteral("NewItemMapGridController"), QStringLiteral("DestType"), destType);
}

std::unique_ptr<TItemMapDestController> TConvertSessionUIFactory::NewItemMapDestController(const QString &destType)
{
    throw MissingItemMapPart(QStringLiteral("NewItemMapDestController"), QStringLiteral("DestType"), destType);
}

// The kind is checked first, so the last return is reached by one to one alone. Both set kinds use
// the same package class, built with the type of the set's items and a text that tells the two
// kinds apart.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewSourceAreaUIPackage(const TConvertTypeOptions &options)
{
    RequireKnownKind(QStringLiteral("NewSourceAreaUIPackage"), options);
    if (options.IsNTo1())
        return std::make_unique<TNItemSourceSetUIPackage>(TConvertTypeOptions::GetSetItemType(options.SourceType),
                                                          QStringLiteral("SetTypeNTo1"));
    if (options.IsNToN())
        return std::make_unique<TNItemSourceSetUIPackage>(TConvertTypeOptions::GetSetItemType(options.SourceType),
                                                          QStringLiteral("SetTypeNToN"));
    return NewSourceUIPackage(options.SourceType);
}

// Many to one writes to a single destination, so it shares the last return with one to one and
// gets the plain per-type package.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewDestAreaUIPackage(const TConvertTypeOptions &options)
{
    if (options.IsNToN())
        return std::make_unique<TNItemDestSetUIPackage>(TConvertTypeOptions::GetSetItemType(options.DestType));
    return NewDestUIPackage(options.DestType);
}

// Items are paired up only when both sides are sets. The other kinds get a null package, so the
// caller has an object to work with in each case.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewItemMapUIPackage(const TConvertTypeOptions &options)
{
    if (options.IsNToN())
        return std::make_unique<TItemMapUIPackage>();
    return std::make_unique<TNullItemMapUIPackage>();
}

// Set destinations get the bare base package, which goes with the TNullFieldMapController that
// NewFieldMapController makes for the same two type names. A set type added to one list has to be
// added to the other.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewFieldMapUIPackage(const TConvertTypeOptions &options)
{
    if (options.DestType == QLatin1String("MongoCollectionSet") || options.DestType == QLatin1String("TableSet"))
        return std::make_unique<TPartUIPackage>();
    return std::make_unique<TFieldMapUIPackage>();
}

// The test for "Table" also stands in NewPreviewController and in the Summary branch of NewDialog.
// The three must agree, or a preview controller would meet a page without its grid.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewPreviewUIPackage(const TConvertTypeOptions &options)
{
    if (options.DestType == QLatin1String("Table"))
        return std::make_unique<TGridPreviewUIPackage>();
    return std::make_unique<TPartUIPackage>();
}

// Set kinds are answered before the check, so RequireKnownKind sees just one to one, which it lets
// pass, and options of no kind, for which it throws.
std::unique_ptr<TPartUIPackage> TConvertSessionUIFactory::NewExecuteUIPackage(const TConvertTypeOptions &options)
{
    if (options.IsNTo1() || options.IsNToN())
        return std::make_unique<TNItemConvertExecuteUIPackage>();
    RequireKnownKind(QStringLiteral("NewExecuteUIPackage"), options);
    return std::make_unique<TConvertExecuteUIPackage>();
}

// Follows NewSourceAreaUIPackage branch by branch, with the same item type and the same kind text,
// because package and controller have to describe the same set. For one to one the controller
// receives the source type itself.
std::unique_ptr<TSourceSetController> TConvertSessionUIFactory::NewSourceSetController(const TConvertTypeOptions &options)
{
    RequireKnownKind(QStringLiteral("NewSourceSetController"), options);
    if (options.IsNTo1())
        return std::make_unique<TNItemSourceSetController>(TConvertTypeOptions::GetSetItemType(options.SourceType),
                                                           QStringLiteral("SetTypeNTo1"));
    if (options.IsNToN())
        return std::make_unique<TNItemSourceSetController>(TConvertTypeOptions::GetSetItemType(options.SourceType),
                                                           QStringLiteral("SetTypeNToN"));
    return std::make_unique<T1ItemSourceSetController>(options.SourceType);
}

// Splits the kinds as NewDestAreaUIPackage does: many to one has a single destination and so takes
// the one-item controller.
std::unique_ptr<TDestSetController> TConvertSessionUIFactory::NewDestSetController(const TConvertTypeOptions &options)
{
    if (options.IsNToN())
        return std::make_unique<TNItemDestSetController>(TConvertTypeOptions::GetSetItemType(options.DestType));
    return std::make_unique<T1ItemDestSetController>(options.DestType);
}

// The mapping controller gets the whole options object, not one type name as the set controllers
// do. The null controller goes with the TNullItemMapUIPackage made for the other kinds.
std::unique_ptr<TItemMapController> TConvertSessionUIFactory::NewItemMapController(const TConvertTypeOptions &options)
{
    if (options.IsNToN())
        return std::make_unique<TNToNItemMapController>(options);
    return std::make_unique<TNullItemMapController>();
}

// There is no fallback for other destination types: "Excel", for instance, matches neither test
// and ends in the exception. A new destination type therefore needs a branch here.
std::unique_ptr<TFieldMapController> TConvertSessionUIFactory::NewFieldMapController(const TConvertTypeOptions &options)
{
    if (options.DestType == QLatin1String("Table"))
        return std::make_unique<TTableFieldMapController>();
    if (options.DestType == QLatin1String("MongoCollectionSet") || options.DestType == QLatin1String("TableSet"))
        return std::make_unique<TNullFieldMapController>();
    throw Exception(QStringLiteral("TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: ") +
                    options.GetDescriptionText());
}

// Other destinations get a null controller object, not a null pointer, so a caller receives
// something to call for each type.
std::unique_ptr<TPreviewController> TConvertSessionUIFactory::NewPreviewController(const TConvertTypeOptions &options)
{
    if (options.DestType == QLatin1String("Table"))
        return std::make_unique<TGridPreviewController>();
    return std::make_unique<TNullPreviewController>();
}

// Both set kinds share one controller, in step with NewExecuteUIPackage. The pairing matters
// because TConvertSessionExecuteController casts its package to TConvertExecuteUIPackage in
// InitUI.
std::unique_ptr<TConvertSessionExecuteController>
TConvertSessionUIFactory::NewExcuteController(const TConvertTypeOptions &options)
{
    RequireKnownKind(QStringLiteral("NewExcuteController"), options);
    if (options.IsNTo1() || options.IsNToN())
        return std::make_unique<TNItemConvertSessionExecuteController>();
    return std::make_unique<TConvertSessionExecuteController>();
}

// Many to one is not a batch here: it takes the plain package together with one to one.
std::unique_ptr<TConvertUIPackage> TConvertSessionUIFactory::NewConvertUIPackage(const TConvertTypeOptions &options)
{
    if (options.IsNToN())
        return std::make_unique<TBatchConvertUIPackage>(options);
    return std::make_unique<TConvertUIPackage>(options);
}

std::unique_ptr<TConvertSessionViewConfiguration>
TConvertSessionUIFactory::NewViewConfiguration(TConvertSession *session, TConvertUIPackage *package)
{
    return std::make_unique<TConvertSessionViewConfiguration>(session, package);
}

// What itemType means depends on the page: the source pages compare it with source types, Dest and
// Summary with a destination type. The first match returns. "Dest" with "TableSet" matches nothing
// and throws, while "Summary" with "TableSet" gets the simple page.
std::unique_ptr<TWizardDlg> TConvertSessionUIFactory::NewDialog(const QString &itemType, const QString &dialogName,
                                                               QWidget *parent)
{
    if (dialogName == QLatin1String("Source") && itemType == QLatin1String("Excel"))
        return std::make_unique<TOpenExcelDlg>(parent);
    // The first file of an Excel folder is set up on the same dialog class as a single Excel
    // source.
    if (dialogName == QLatin1String("SourceFirst") && itemType == QLatin1String("ExcelSet"))
        return std::make_unique<TOpenExcelDlg>(parent);
    if (dialogName == QLatin1String("SourceSet") && itemType == QLatin1String("ExcelSet")) {
        auto folderPage = std::make_unique<TOpenFolderDlg>(parent);
        // The masks are set while the pointer still has the folder page's own type; the return
        // converts it to the base type.
        folderPage->SetFileMasks(QStringLiteral("*.xls;*.xlsx;*.xlsm;*.*"));
        return folderPage;
    }
    if (dialogName == QLatin1String("Dest") && itemType == QLatin1String("Table"))
        return std::make_unique<TSetTableDlg>(parent);
    // Each item type gets a Summary page, but "Table" alone gets the one with a preview, as in
    // NewPreviewController.
    if (dialogName == QLatin1String("Summary")) {
        if (itemType == QLatin1String("Table"))
            return std::make_unique<TPreviewSummaryDlg>(parent);
        return std::make_unique<TSimpleSummaryDlg>(parent);
    }
    if (dialogName == QLatin1String("Convert")) {
        // Summary and Convert each have a fallback page, so with these two names the exception
        // below is never reached.
        if (TConvertTypeOptions::IsSetType(itemType))
            return std::make_unique<TOutputAllDlg>(parent);
        return std::make_unique<TOutputDlg>(parent);
    }
    // The item type comes first in the text: page "Dest" for type "Excel" reads "Excel/Dest".
    throw Exception(QStringLiteral("Error ItemType/DlgType: %1/%2").arg(itemType, dialogName));
}
