/*
 * Reads a workbook through an OLE DB provider, treating each sheet as a table that is queried with
 * "select" text. OpenFile picks the connection string from the file's extension and connects; the
 * sheet list is then taken from the provider's tables and thinned out. Row counts and first rows
 * come from short queries closed again at once, while the data query stays open on the current
 * sheet and serves its cells. The queries and the table listing need an open connection and raise
 * an exception without one.
 */
#include "spreadsheet/UAdoExcelObject.h"

#include "frame/UIterativeConverter.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "spreadsheet/UOleDbProvider.h"

#include <QFileInfo>

namespace {

constexpr int DataQueryCacheSize = 1000;
const QString AceProvider = QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=");
const QString JetProvider = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=");

// The suffix is what follows the last dot, so "Sales.2020.XLSX" gives ".xlsx"; a name without one
// gives an empty string, which matches no extension tested below.
QString LowerExtension(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix.toLower();
}

// The brackets make a sheet name with "$" or spaces one table name: Sheet1$ becomes "select * from
// [Sheet1$]".
QString TableQuery(const QString &prefix, const QString &name)
{
    return prefix + QStringLiteral("[") + name + QStringLiteral("]");
}

}  // namespace

QString BuildExcelConnectionString(const QString &fileName)
{
    const QString extension = LowerExtension(fileName);
    // The defaults hold for .xls and for an extension not matched below, a missing one included.
    QString provider = JetProvider;
    QString properties = QStringLiteral("Excel 8.0;HDR=NO;IMEX=1");
    if (extension == QLatin1String(".xlsx")) {
        provider = AceProvider;
        properties = QStringLiteral("Excel 12.0 Xml;HDR=NO;IMEX=1");
    } else if (extension == QLatin1String(".xlsb")) {
        provider = AceProvider;
        properties = QStringLiteral("Excel 12.0;HDR=NO;IMEX=1");
    } else if (extension == QLatin1String(".xlsm")) {
        provider = AceProvider;
        properties = QStringLiteral("Excel 12.0 Macro;HDR=NO;IMEX=1");
    }
    // The properties hold semicolons themselves, so they are quoted to stay one value of the outer
    // string.
    return provider + fileName + QStringLiteral(";Extended Properties=\"") + properties + QStringLiteral("\"");
}

void TAdoQuery::Open(TOleDbConnection &connection)
{
    // The old records go first, so a query that fails leaves none of them behind to be read as the
    // new result.
    Close();
    FRecords = connection.Execute(SQL);
}

QVariant TAdoQuery::Value(int record, int field) const
{
    // Records count from 1 and fields from 0: with 3 fields, field 2 is the last and field 3 gives
    // an empty variant, as does a query that is not open.
    if (!FRecords || record < 1 || record > FRecords->RecordCount() || field < 0 || field >= FRecords->FieldCount())
        return QVariant();
    return FRecords->Value(record, field);
}

int TAdoQuery::FieldCount() const
{
    return FRecords ? FRecords->FieldCount() : 0;
}

int TAdoQuery::RecordCount() const
{
    return FRecords ? FRecords->RecordCount() : 0;
}

// COM has no part on this platform: the provider layer needs no per-thread initialisation.
TAdoExcelObject::TAdoExcelObject()
{
    FDataQuery.CacheSize = DataQueryCacheSize;
}

TAdoExcelObject::~TAdoExcelObject()
{
    CloseConnection();
}

void TAdoExcelObject::CloseConnection()
{
    // The record sets are released before the connection they were read over.
    FFirstRowQuery.Close();
    FDataQuery.Close();
    FCountQuery.Close();
    FConnection.reset();
}

TOleDbConnection &TAdoExcelObject::Connection()
{
    if (!FConnection)
        throw Exception(QStringLiteral("The workbook connection is not open. Excel file: ") + FileName);
    return *FConnection;
}

void TAdoExcelObject::OpenFile()
{
    try {
        // Closing first means a failed open leaves no connection to the previous file.
        CloseConnection();
        FConnectionString = BuildExcelConnectionString(FileName);
        TLog::GetGlobalLogger()->Debug(QStringLiteral("ConnectionString: ") + FConnectionString);
        const TOleDbConnectionString parts = TOleDbConnectionString::Parse(FConnectionString);
        // Asked before connecting, so the user reads why a binary workbook can not be opened here.
        if (LowerExtension(FileName) == QLatin1String(".xlsb") && !TOleDbProviders::IsRegistered(parts.Provider))
            throw Exception(QStringLiteral("A binary workbook (.xlsb) can only be read through the OLE DB provider ") +
                            parts.Provider + QStringLiteral(", which this platform lacks"));
        FConnection = TOleDbProviders::Connect(FConnectionString);
    } catch (const std::exception &error) {
        throw Exception(ErrorMessageOf(error) + QStringLiteral(". Excel file: ") + FileName);
    }
}

void TAdoExcelObject::LoadSheetNames()
{
    LoadTableNames(SheetNames, QStringLiteral("TABLE"));
}

void TAdoExcelObject::LoadTableNames(QStringList &list, const QString &tableType)
{
    // The tables are fetched before the list is cleared, so a failed listing leaves the list as it
    // was.
    const QList<TOleDbTableInfo> tables = Connection().Tables();
    list.clear();
    for (const TOleDbTableInfo &table : tables)
        if (table.TableType == tableType)
            list << table.TableName;
}

void TAdoExcelObject::FilterSheetNames()
{
    // Going backwards, a removal shifts only names already looked at. With "Data$" and "Data$_"
    // listed, "Data$_" shortens to "Data$" and goes; "Data$" shortens to "Data", which is not
    // listed, and stays.
    for (int i = SheetNames.size() - 1; i >= 0; --i) {
        const QString &name = SheetNames[i];
        if (!name.endsWith(QLatin1String("$")) && !name.endsWith(QLatin1String("$_")))
            continue;
        if (SheetNames.contains(name.chopped(1)))
            SheetNames.removeAt(i);
    }
}

bool TAdoExcelObject::IsSheetEmpty(int index)
{
    // A provider reports an empty sheet as one or two rows of nothing; a sheet that short and no
    // wider than the first sheet is taken for such a phantom.
    const int rows = GetSheetRowCountByName(SheetNames.value(index));
    // The first sheet is the measure for the others and has none to be compared with, so it must
    // have no rows at all.
    if (index == 0)
        return rows <= 0;
    // With 5 columns in the first sheet, a sheet of 2 rows and 1 column counts as empty, while one
    // of 2 rows and 6 columns is kept.
    return rows <= 2 &&
           GetFirstRowByName(SheetNames.value(0)).size() >= GetFirstRowByName(SheetNames.value(index)).size();
}

int TAdoExcelObject::GetSheetRowCount(int index)
{
    FCountQuery.Close();
    FCountQuery.SQL = TableQuery(QStringLiteral("select count(1) from "), SheetNames.value(index));
    FCountQuery.Open(Connection());
    const int count = FCountQuery.Value(1, 0).toInt();
    FCountQuery.Close();
    return count;
}

QStringList TAdoExcelObject::GetFirstRowCells(int index)
{
    FFirstRowQuery.Close();
    FFirstRowQuery.SQL = TableQuery(QStringLiteral("select top 1 * from "), SheetNames.value(index));
    FFirstRowQuery.Open(Connection());
    QStringList cells;
    // The width comes from the fields, not from a record: a sheet without rows still gives one
    // empty text for each field.
    for (int field = 0; field < FFirstRowQuery.FieldCount(); ++field)
        cells << FFirstRowQuery.Value(1, field).toString();
    FFirstRowQuery.Close();
    return cells;
}

void TAdoExcelObject::SetCurrentSheet(int index)
{
    CurrentSheetIndex = index;
    OpenSheetData();
}

void TAdoExcelObject::OpenSheetData()
{
    // Done before the range test, so an index past the end leaves no cells of the previous sheet
    // readable.
    FDataQuery.Close();
    // Past the last sheet there is nothing to read; the reader stops there.
    if (CurrentSheetIndex < 0 || CurrentSheetIndex >= SheetNames.size())
        return;
    FDataQuery.SQL = TableQuery(QStringLiteral("select * from "), GetCurrentSheetName());
    FDataQuery.Open(Connection());
}

void TAdoExcelObject::CloseSheetData()
{
    FDataQuery.Close();
}

QVariant TAdoExcelObject::GetCellVariant(int row, int col)
{
    // Only the column is shifted: row 2, column 1 is record 2, field 0.
    return FDataQuery.Value(row, col - 1);
}

QString TAdoExcelObject::GetCellString(int row, int col)
{
    return GetCellVariant(row, col).toString();
}
