/*
 * Stores the choice of destination table in a section of the session file and reads it back. The
 * load type is text in memory but a number in the file, and the two static methods convert between
 * them. Schema is neither saved, loaded nor compared here.
 */
#include "mysql/UDestTableOptions.h"

#include "frame/UIniHelpers.h"

#include <QStringList>

namespace {

const QStringList &LoadTypes()
{
    // The position in this list is the number in session files: "Append" is 0 and "Upsert" is 3.
    // Changing the order would give saved sessions another load type, so a new type belongs at the
    // end.
    static const QStringList types = {QStringLiteral("Append"), QStringLiteral("Replace"), QStringLiteral("Update"),
                                      QStringLiteral("Upsert")};
    return types;
}

bool UsesUpdateKey(const QString &loadType)
{
    return loadType == QLatin1String("Update") || loadType == QLatin1String("Upsert");
}

}  // namespace

int TDestTableOptions::LoadTypeNumber(const QString &loadType)
{
    return int(LoadTypes().indexOf(loadType));
}

QString TDestTableOptions::LoadTypeOfNumber(int number)
{
    // value() returns an empty string for a number outside the list, including a negative one,
    // where at() would not allow it.
    return LoadTypes().value(number);
}

// Saving can change the object: an empty LoadType becomes "Replace" in memory as well as in the
// file.
void TDestTableOptions::SaveToFile(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("DestTable"), TableName);
    // A session saved before a load type was chosen replaces the table's rows, as the wizard offers.
    if (LoadType.isEmpty())
        LoadType = QStringLiteral("Replace");
    const int number = LoadTypeNumber(LoadType);
    // A text that is not in the list has no number, so none is written for it.
    if (number >= 0)
        ini.WriteInteger(section, QStringLiteral("LoadType"), number);
    if (UsesUpdateKey(LoadType))
        ini.WriteString(section, QStringLiteral("UpdateKey"), UpdateKey);
    ini.WriteString(section, QStringLiteral("SaveToSqlFile"), SaveToSqlFile);
    ini.WriteString(section, QStringLiteral("SqlToSqlEncoding"), SqlToSqlEncoding);
}

void TDestTableOptions::LoadFromFile(const QString &fileName, const QString &section)
{
    const TMyIniFile ini = SessionIniFile(fileName);
    TableName = ini.ReadString(section, QStringLiteral("DestTable"), QString());
    if (TableName.isEmpty())
        TableName = ini.ReadString(section, QStringLiteral("Table"), QString());
    // A file without the entry reads as 0, thus "Append". A number such as 7 gives an empty text,
    // and the object then keeps the load type it had.
    const QString loadType = LoadTypeOfNumber(ini.ReadInteger(section, QStringLiteral("LoadType"), 0));
    if (!loadType.isEmpty())
        LoadType = loadType;
    UpdateKey = ini.ReadString(section, QStringLiteral("UpdateKey"), QString());
    SaveToSqlFile = ini.ReadString(section, QStringLiteral("SaveToSqlFile"), QString());
    SqlToSqlEncoding = ini.ReadString(section, QStringLiteral("SqlToSqlEncoding"), QString());
}

bool TDestTableOptions::IsEqual(const TDataConvertModel &other) const
{
    const auto *table = dynamic_cast<const TDestTableOptions *>(&other);
    // The update key is compared for every load type, even for "Append" and "Replace", which do
    // not save it.
    return table && TableName == table->TableName && LoadType == table->LoadType && UpdateKey == table->UpdateKey &&
           SaveToSqlFile == table->SaveToSqlFile && SqlToSqlEncoding == table->SqlToSqlEncoding;
}
