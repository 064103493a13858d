/*
 * Turns type names into the objects of a conversion session. Registration comes first and fills
 * the tables: extension to convert type, convert type to file setting, and role to a class name
 * for each source or destination type. The creation methods then read those tables. Opening a file
 * takes the type options from its keys or its extension, settles a destination left open until
 * export, builds the session from the result and only then loads the session's contents. Set
 * models and item maps are picked by whether each side is a single item or a set, and a
 * combination without a model raises an exception.
 */
#include "frame/UConvertSessionObjectFactory.h"

#include "frame/U1ItemDestSetOptions.h"
#include "frame/U1ItemSourceSetOptions.h"
#include "frame/U1To1ItemMapOptions.h"
#include "frame/UConvertSession.h"
#include "frame/UConvertSessionExecutor.h"
#include "frame/UConvertTypeOptions.h"
#include "frame/UDestOptions.h"
#include "frame/UDestSetContainOptions.h"
#include "frame/UFileDestOptions.h"
#include "frame/UFileExportOptions.h"
#include "frame/UFolderContainOptions.h"
#include "frame/UNItemDestSetOptions.h"
#include "frame/UNToNItemMapOptions.h"
#include "frame/UIniHelpers.h"
#include "frame/ULogConvertOutputer.h"
#include "frame/UNItemSourceSetOptions.h"
#include "frame/UNTo1ItemMapOptions.h"
#include "frame/USourceOptions.h"
#include "frame/USourceSetChoiceOptions.h"
#include "frame/base/UIniDocument.h"

#include <QFileInfo>

namespace {

const QString ClassName = QStringLiteral("TConvertSessionObjectFactory");

// Takes only the part after the last dot, so "orders.2.xlf" gives ".xlf". The dot is put back
// because the extension table is compared with it; a name without a suffix gives an empty text
// rather than a lone dot.
QString FileExtensionWithDot(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
}

} // namespace

// The hooks are pure virtual, so the base class's constructor can't make this call: the overrides
// aren't in place until the subclass's own constructor runs.
void TConvertSessionObjectFactory::RegisterAll()
{
    RegisterFileExtensions();
    RegisterFileSettings();
    RegisterDialogs();
    RegisterRoleClasses();
}

// A second registration of the same extension replaces its convert type in place, so the list
// keeps its order and holds no exact duplicates. Extensions must be given with their leading dot,
// as the lookups by file name pass them.
void TConvertSessionObjectFactory::RegisterFileExtension(const QString &extension, const QString &convertType)
{
    for (auto &entry : FExtensions) {
        if (entry.first == extension) {
            entry.second = convertType;
            return;
        }
    }
    FExtensions.append({extension, convertType});
}

void TConvertSessionObjectFactory::RegisterFileSetting(const QString &convertType, const TSessionFileSetting &setting)
{
    FFileSettings.insert(convertType, setting);
}

bool TConvertSessionObjectFactory::IsSessionFileExt(const QString &fileName)
{
    const QString extension = FileExtensionWithDot(fileName);
    for (const auto &entry : FExtensions) {
        if (entry.first == extension)
            return true;
    }
    return false;
}

QString TConvertSessionObjectFactory::GetConvertTypeByExt(const QString &extension) const
{
    for (const auto &entry : FExtensions) {
        if (entry.first.compare(extension, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QString();
}

TSessionFileSetting TConvertSessionObjectFactory::GetFileSetting(const QString &convertType) const
{
    return FFileSettings.value(convertType);
}

// The outer key is the role, the inner list pairs each type with its class name. Indexing by role
// creates an empty list at the first registration; registering the same type and role again
// overwrites the name, so a later registration wins.
void TConvertSessionObjectFactory::SetTypeClass(QHash<QString, TTypeClassList> &roles, const QString &type,
                                                const QString &role, const QString &shortName)
{
    TTypeClassList &list = roles[role];
    for (auto &entry : list) {
        if (entry.first == type) {
            entry.second = shortName;
            return;
        }
    }
    list.append({type, shortName});
}

void TConvertSessionObjectFactory::RegisterSourceClass(const QString &type, const QString &role, const QString &shortName)
{
    SetTypeClass(FSourceRoles, type, role, shortName);
}

void TConvertSessionObjectFactory::RegisterDestClass(const QString &type, const QString &role, const QString &shortName)
{
    SetTypeClass(FDestRoles, type, role, shortName);
}

// Raises one error when nobody registered the role at all and another when the role exists but has
// no class for the type. An entry with an empty class name counts as missing. Both texts name the
// calling operation and the type as it was asked for, before it is mapped to the shared text type.
QString TConvertSessionObjectFactory::LookupTypeClass(const QHash<QString, TTypeClassList> &roles, const QString &type,
                                                      const QString &role, const QString &operation,
                                                      const QString &side)
{
    const QString where = ClassName + QLatin1Char('.') + operation;
    const QString what = side + QStringLiteral("/ClassType: ") + type + QLatin1Char('/') + role;
    const auto list = roles.constFind(role);
    if (list == roles.constEnd())
        throw Exception(where + QStringLiteral(" TryGetValue False Error ") + what);
    // Delimited text files share one set of classes.
    const QString lookupType =
        type == QStringLiteral("Csv") || type == QStringLiteral("Tsv") ? QStringLiteral("Txt") : type;
    // For "Csv" with role "SourceOptions" this looks for the entry "Txt", so one registration
    // under "Txt" serves all three text types, and a class registered under "Csv" or "Tsv" itself
    // is not found here.
    for (const auto &entry : *list) {
        if (entry.first == lookupType && !entry.second.isEmpty())
            return entry.second;
    }
    throw Exception(where + QStringLiteral(" Result Empty Error ") + what);
}

QString TConvertSessionObjectFactory::GetSourceTypeClass(const QString &type, const QString &role) const
{
    return LookupTypeClass(FSourceRoles, type, role, QStringLiteral("GetSourceTypeClass"), QStringLiteral("SourceType"));
}

QString TConvertSessionObjectFactory::GetDestTypeClass(const QString &type, const QString &role) const
{
    return LookupTypeClass(FDestRoles, type, role, QStringLiteral("GetDestTypeClass"), QStringLiteral("DestType"));
}

// Expects the type of one item, spelled exactly: "Excel" is a file type, "ExcelSet" is not. For a
// set, take its item type first with TConvertTypeOptions::GetSetItemType.
bool TConvertSessionObjectFactory::IsFileType(const QString &itemType)
{
    static const QStringList fileTypes = {QStringLiteral("Txt"),   QStringLiteral("Csv"),  QStringLiteral("Tsv"),
                                          QStringLiteral("Ini"),   QStringLiteral("Excel"), QStringLiteral("Xml"),
                                          QStringLiteral("Json"), QStringLiteral("Rdf")};
    return fileTypes.contains(itemType);
}

QString TConvertSessionObjectFactory::GetItemsWord(const QString &type)
{
    return TConvertTypeOptions::GetItemsWord(type);
}

QString TConvertSessionObjectFactory::QualifiedClassName(const QString &shortName)
{
    return QLatin1Char('U') + shortName + QStringLiteral(".T") + shortName;
}

QString TConvertSessionObjectFactory::OriginName(const QString &type)
{
    return type + QStringLiteral("_Origin");
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const QString &sourceType)
{
    return NewSourceRole<TSourceOptions>(sourceType, QStringLiteral("SourceOptions"));
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(const QString &sourceType)
{
    return NewSourceRole<TSourceSetChoiceOptions>(sourceType, QStringLiteral("SourceSetChoiceOptions"));
}

// The lookup raises for an unregistered type, so a file type needs its registration too, although
// its class is not made by name. The type is passed on as given: "Csv" finds the class of "Txt",
// yet the options are made with "Csv".
std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const QString &destType)
{
    // File destinations take their type, so they are made here rather than by name.
    if (GetDestTypeClass(destType, QStringLiteral("DestOptions")) == QStringLiteral("FileDestOptions"))
        return std::make_unique<TFileDestOptions>(destType, *this);
    return NewDestRole<TDestOptions>(destType, QStringLiteral("DestOptions"));
}

std::unique_ptr<TFileExportOptions> TConvertSessionObjectFactory::NewFileExportOptions(const QString &destType)
{
    return NewDestRole<TFileExportOptions>(destType, QStringLiteral("FileExportOptions"));
}

// Works as NewDestOptions does: creation by class name has no way to pass the type and the
// factory, which the folder options take in their constructor, so that class is made directly.
std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(const QString &destType)
{
    if (GetDestTypeClass(destType, QStringLiteral("DestSetContainOptions")) == QStringLiteral("FolderContainOptions"))
        return std::make_unique<TFolderContainOptions>(destType, *this);
    return NewDestRole<TDestSetContainOptions>(destType, QStringLiteral("DestSetContainOptions"));
}

std::unique_ptr<TItemMapListOptions> TConvertSessionObjectFactory::NewItemMapListOptions(const QString &sourceType)
{
    throw Exception(ClassName + QStringLiteral(".NewItemMapListOptions Error SourceType: ") + sourceType +
                    QStringLiteral(", this program has no item map list of any source type"));
}

std::unique_ptr<TItemMapDestOptions> TConvertSessionObjectFactory::NewItemMapDestOptions(const QString &destType)
{
    throw Exception(ClassName + QStringLiteral(".NewItemMapDestOptions Error DestType: ") + destType +
                    QStringLiteral(", this program has no item map destination of any destination type"));
}

// Returns the exception instead of throwing it, so that each caller ends in a visible throw and
// needs no return value after its last case.
Exception TConvertSessionObjectFactory::KindError(const QString &operation, const TConvertTypeOptions &options)
{
    return Exception(ClassName + QLatin1Char('.') + operation + QStringLiteral(" Error ConvertTypeOptions: ") +
                     options.GetDescriptionText());
}

// Folder-to-folder sessions (N to N) have no convert type in this program; their set models are
// made as for any kind, and fail where a part of them is missing from the factory.
std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions &options)
{
    // The three tests exclude one another, so their order doesn't matter. A single source with a
    // set as destination passes none of them and reaches the error at the end.
    if (options.Is1To1())
        return std::make_unique<T1ItemSourceSetOptions>(options.SourceType, *this);
    // The set model gets the type of its items, "Excel" for "ExcelSet". The second argument is
    // what tells the two set cases apart, since both make the same class.
    if (options.IsNTo1())
        return std::make_unique<TNItemSourceSetOptions>(TConvertTypeOptions::GetSetItemType(options.SourceType),
                                                        QStringLiteral("SetTypeNTo1"), *this);
    if (options.IsNToN())
        return std::make_unique<TNItemSourceSetOptions>(TConvertTypeOptions::GetSetItemType(options.SourceType),
                                                        QStringLiteral("SetTypeNToN"), *this);
    throw KindError(QStringLiteral("NewSourceSetOptions"), options);
}

// One to one and N to one share a model because both write to a single destination; only the
// source side differs between them.
std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions &options)
{
    if (options.Is1To1() || options.IsNTo1())
        return std::make_unique<T1ItemDestSetOptions>(options.DestType, *this);
    if (options.IsNToN())
        return std::make_unique<TNItemDestSetOptions>(TConvertTypeOptions::GetSetItemType(options.DestType), *this);
    throw KindError(QStringLiteral("NewDestSetOptions"), options);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions &options)
{
    if (options.Is1To1())
        return std::make_unique<T1To1ItemMapOptions>();
    if (options.IsNTo1())
        return std::make_unique<TNTo1ItemMapOptions>();
    if (options.IsNToN())
        return std::make_unique<TNToNItemMapOptions>(options, *this);
    throw KindError(QStringLiteral("NewItemMapOptions"), options);
}

// Takes ownership of the options, which must not be null. The convert type is copied out first
// because the options are moved into the session, and the file setting is looked up by it
// afterwards. A convert type without a setting still gives a session, with a default setting.
std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(std::unique_ptr<TConvertTypeOptions> options)
{
    const QString convertType = options->ConvertType;
    auto session = std::make_unique<TConvertSession>(std::move(options), *this);
    session->SetFileSetting(GetFileSetting(convertType));
    return session;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewConvertSessionFromFile(const QString &fileName)
{
    // The type keys and every model's keys come from one reading of the file.
    const TIniReadScope oneReading(fileName);
    std::unique_ptr<TConvertTypeOptions> options = TConvertTypeOptions::CreateFromFile(fileName);
    // Reached when the file has no recognized session section or lacks its source or destination
    // type. An extension that isn't registered gives an empty convert type, and with it options
    // whose types are empty but which are not null, so the code below may use them.
    if (!options)
        options = TConvertTypeOptions::CreateFromConvertType(GetConvertTypeByExt(FileExtensionWithDot(fileName)));
    if (options->DestType == QStringLiteral("SelectFile") || options->DestType == QStringLiteral("SelectFileSet")) {
        // A file destination chosen at export time: the "Unload" section names the file type.
        const TMyIniFile ini = SessionIniFile(fileName);
        QString fileType = ini.ReadString(QStringLiteral("Unload"), QStringLiteral("DestType"), QString());
        // A section that merely repeats "SelectFile" has not named a type, so the other key is
        // asked.
        if (fileType.isEmpty() || fileType == QStringLiteral("SelectFile"))
            fileType = ini.ReadString(QStringLiteral("Unload"), QStringLiteral("FileType"), QString());
        // "CSV" in any letter case becomes "Txt", the type the text classes are registered under;
        // other names stay as written.
        if (fileType.compare(QStringLiteral("CSV"), Qt::CaseInsensitive) == 0)
            fileType = QStringLiteral("Txt");
        // The suffix keeps the kind of the session: with "CSV" chosen, "SelectFile" becomes "Txt"
        // and "SelectFileSet" becomes "TxtSet", which still counts as a set. This must come before
        // the options are handed over, as the session is built from them. ConvertType stays
        // unchanged, so the file setting is still that of the original convert type.
        options->DestType = options->DestType == QStringLiteral("SelectFile") ? fileType : fileType + QStringLiteral("Set");
    }
    std::unique_ptr<TConvertSession> session = NewSession(std::move(options));
    // Loading comes last because the session must already exist for the final types; the read
    // scope opened above lasts until the return and so covers this step too.
    session->LoadFromFile(fileName);
    return session;
}

std::unique_ptr<TTaskSession> TConvertSessionObjectFactory::NewSessionFromFile(const QString &fileName)
{
    return NewConvertSessionFromFile(fileName);
}

std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::NewExecutor(const QString &fileName)
{
    return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TOutputer> TConvertSessionObjectFactory::NewLogOutputer(const QString &fileName,
                                                                       const QString &logFileName)
{
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->SetLogFile(logFileName);
    return outputer;
}
