/*
 * Holds the names that say what a session converts from and to, and derives everything else from
 * their spelling. A convert type such as "ExcelSetToTable" splits into source and destination, and
 * "Set" within either name marks many items instead of one. Options come from a file's session
 * section or from a convert type alone; the kind tests then work on the two type names, not on
 * ConvertType, so those must be filled first.
 */
#include "frame/UConvertTypeOptions.h"

#include "frame/UIniHelpers.h"

namespace {

// The first "To", in this letter case, is the divider: "ExcelSetToTable" gives "ExcelSet" and
// "Table". A source type must therefore not contain "To" itself. Without a divider the whole text
// is the source and the destination is empty.
void SplitConvertType(const QString &convertType, QString &sourceType, QString &destType)
{
    const int to = convertType.indexOf(QStringLiteral("To"));
    if (to < 0) {
        sourceType = convertType;
        destType.clear();
        return;
    }
    sourceType = convertType.left(to);
    destType = convertType.mid(to + 2);
}

} // namespace

void TConvertTypeOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("ConvertType"), ConvertType);
    ini.WriteString(section, QStringLiteral("SourceType"), SourceType);
    ini.WriteString(section, QStringLiteral("DestType"), DestType);
    ini.WriteString(section, QStringLiteral("SourceStoreType"), SourceStoreType);
}

void TConvertTypeOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    ConvertType = ini.ReadString(section, QStringLiteral("ConvertType"), QString());
    SourceType = ini.ReadString(section, QStringLiteral("SourceType"), QString());
    DestType = ini.ReadString(section, QStringLiteral("DestType"), QString());
    SourceStoreType = ini.ReadString(section, QStringLiteral("SourceStoreType"), QString());
}

bool TConvertTypeOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *type = dynamic_cast<const TConvertTypeOptions *>(&other);
    return type && ConvertType == type->ConvertType && SourceType == type->SourceType &&
           DestType == type->DestType && SourceStoreType == type->SourceStoreType;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromConvertType(const QString &convertType)
{
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = convertType;
    SplitConvertType(convertType, options->SourceType, options->DestType);
    return options;
}

// Null tells the caller to find the type another way, such as by extension. Both types must be
// present; an empty ConvertType or SourceStoreType is accepted. The detected kind doubles as the
// name of the section to read.
std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(const QString &fileName)
{
    const QString kind = DetectSessionKind(fileName);
    if (kind.isEmpty())
        return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->LoadFromFile(fileName, kind);
    if (options->SourceType.isEmpty() || options->DestType.isEmpty())
        return nullptr;
    return options;
}

void TConvertTypeOptions::LoadSourceStoreType(const QString &fileName)
{
    const QString kind = DetectSessionKind(fileName);
    SourceStoreType = SessionIniFile(fileName).ReadString(kind, QStringLiteral("SourceStoreType"), QString());
}

// The copy may be fuller than the original: only an empty type is filled from ConvertType. With
// "ExcelToTable", source "Txt" and no destination, the copy has "Txt" and "Table".
std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Clone() const
{
    auto options = std::make_unique<TConvertTypeOptions>(*this);
    if (options->SourceType.isEmpty() || options->DestType.isEmpty()) {
        QString sourceType, destType;
        SplitConvertType(ConvertType, sourceType, destType);
        if (options->SourceType.isEmpty())
            options->SourceType = sourceType;
        if (options->DestType.isEmpty())
            options->DestType = destType;
    }
    return options;
}

bool TConvertTypeOptions::IsSetType(const QString &typeName)
{
    return typeName.contains(QStringLiteral("Set"));
}

// Cuts at the first "Set", so "TableSet" gives "Table"; a name without it comes back whole.
QString TConvertTypeOptions::GetSetItemType(const QString &typeName)
{
    const int set = typeName.indexOf(QStringLiteral("Set"));
    return set < 0 ? typeName : typeName.left(set);
}

QString TConvertTypeOptions::GetItemsWord(const QString &typeName)
{
    if (typeName == QStringLiteral("TableSet"))
        return QStringLiteral("tables");
    if (typeName == QStringLiteral("MongoCollectionSet"))
        return QStringLiteral("collections");
    return QStringLiteral("files");
}

bool TConvertTypeOptions::Is1To1() const
{
    return !IsSetType(SourceType) && !IsSetType(DestType);
}

bool TConvertTypeOptions::IsNTo1() const
{
    return IsSetType(SourceType) && !IsSetType(DestType);
}

// A single source with a set as destination is none of the three kinds, so callers need a branch
// for it.
bool TConvertTypeOptions::IsNToN() const
{
    return IsSetType(SourceType) && IsSetType(DestType);
}

QString TConvertTypeOptions::GetDescriptionText() const
{
    // Passing all four values in one call fills the places in a single pass, so a "%1" inside a
    // value is not replaced in turn.
    return QStringLiteral("ConvertType: %1, SourceType: %2, DestType: %3, SourceStoreType: %4")
        .arg(ConvertType, SourceType, DestType, SourceStoreType);
}
