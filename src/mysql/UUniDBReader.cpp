/*
 * Runs SqlText and serves its rows as text, with FRowIndex as the number of the current row,
 * counted from 1. SetConnection comes first, since it gives the query, the script and the dialect
 * helper what they work with. Open or OpenFirst then replaces the query, fills FieldNames if they
 * are empty and sets RowCount; from there HasData, the value calls and Next walk forward. Both
 * value calls meet in ValueOf, where only FilteredValue can send a large value to a file.
 */
#include "mysql/UUniDBReader.h"

#include "frame/UConvertApp.h"
#include "frame/ULobConvertOptions.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UBlobUnloadOptions.h"
#include "mysql/UDBHelper.h"
#include "mysql/UDBObjectFactory.h"
#include "mysql/UDBReadSettings.h"
#include "mysql/UDataTypeUtil.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniField.h"
#include "mysql/db/UUniQuery.h"
#include "mysql/db/UUniScript.h"

#include <QFile>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Types whose value may go to a file of its own. ftBytes and ftVarBytes are absent because ValueOf
// turns them into hexadecimal before it asks.
bool IsLargeObject(TFieldType type)
{
    switch (type) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

TLogger *Log()
{
    return TLog::GetGlobalLogger();
}

}  // namespace

TUniDBReader::TUniDBReader()
    : FetchRows(TDBReadSettings::RowsPerFetch()), FQuery(std::make_unique<TUniQuery>()), FScript(std::make_unique<TUniScript>())
{
    FScript->SetDataSet(FQuery.get());
}

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TUniConnection *connection)
{
    FConnection = connection;
    FQuery->SetConnection(connection);
    FScript->SetConnection(connection);
    FQuery->SpecificOptions().SetValue(QStringLiteral("FetchAll"), QStringLiteral("False"));
    FQuery->SetQueryRecCount(true);
    // Without a connection there is no helper: OpenFirst then leaves the statement unlimited and
    // CalcRecordCount goes straight to the count query.
    FDBHelper = connection ? TDBObjectFactory::CreateDBHelper(connection->ProviderName()) : nullptr;
}

// Each opening gets a fresh query, so the settings made in SetConnection are repeated here. The
// script holds only a plain pointer to the query, so it must be given the new one before it runs
// again.
void TUniDBReader::NewQuery(bool queryRecCount)
{
    FQuery = std::make_unique<TUniQuery>(FConnection);
    FQuery->SetFetchRows(FetchRows);
    FQuery->SetQueryRecCount(queryRecCount);
    FQuery->SpecificOptions().SetValue(QStringLiteral("FetchAll"), QStringLiteral("False"));
    FScript->SetDataSet(FQuery.get());
}

// A failing statement is logged with its text for the debug log and the command-line log, then
// raised to the caller.
void TUniDBReader::RunScript(const QString &sql)
{
    FScript->SetConnection(FConnection);
    FScript->SetSQL(sql);
    FScript->SetOnError([](const EDatabaseError &error, const TScriptStatement &statement, TErrorAction &action) {
        Log()->Debug(QStringLiteral("Script Error: ") + statement.Text + kCrLf + error.Message());
        TLog::GetLogger(QStringLiteral("cmdline"))->Error(QStringLiteral("Run sql error: ") + statement.Text + kCrLf + error.Message());
        action = eaFail;
    });
    FScript->Execute();
}

void TUniDBReader::Open()
{
    Log()->Debug(QStringLiteral("TUniDBReader.Open"));
    Log()->Debug(SqlText);
    const bool queryRecCount = FQuery->QueryRecCount();
    FQuery->Close();
    NewQuery(queryRecCount);
    const QString lower = SqlText.toLower();
    // A script containing "declare " gets a query that is not forward-only; the test uses the
    // lower-cased text, so "DECLARE " counts too.
    FQuery->SetUniDirectional(!lower.contains(QLatin1String("declare ")));
    FQuery->SetQueryRecCount(!(lower.contains(QLatin1String(" pivot")) || lower.contains(QLatin1String(" unpivot"))));
    RunScript(SqlText);
    // Names set before the opening are kept; Close empties the list, so the next opening reads
    // them from the query again.
    if (FieldNames.isEmpty())
        ReadFieldNames();
    CalcRecordCount();
    FRowIndex = 1;
}

void TUniDBReader::OpenFirst(int rowLimit)
{
    if (SourceKind != QLatin1String("Query")) {
        Open();
        return;
    }
    // SqlText itself is replaced, so CalcRecordCount below counts the limited statement.
    if (FDBHelper)
        SqlText = FDBHelper->GetLimitSql(SqlText, rowLimit);
    Log()->Debug(QStringLiteral("TUniDBReader.OpenFirst"));
    Log()->Debug(SqlText);
    NewQuery(FQuery->QueryRecCount());
    FQuery->SetUniDirectional(true);
    // A colon in the statement stays plain text instead of starting a parameter.
    FQuery->SetParamCheck(false);
    FQuery->SetSQL(SqlText);
    try {
        FQuery->Open();
    } catch (const Exception &e) {
        // A preview shows what it can: one retry for a server that answered too early, other
        // errors leave the preview empty.
        if (e.Message().trimmed() == QLatin1String("Invalid expression")) {
            try {
                FQuery->Open();
            } catch (const Exception &) {
            }
        }
    }
    if (FieldNames.isEmpty())
        ReadFieldNames();
    CalcRecordCount();
    FRowIndex = 1;
}

void TUniDBReader::ReadFieldNames()
{
    FieldNames = FQuery->FieldNames();
}

void TUniDBReader::CalcRecordCount()
{
    if (FDBHelper && FDBHelper->CanQueryRecCount(SqlText) && FQuery->Active()) {
        RowCount = FQuery->RecordCount();
        return;
    }
    // For "select * from t" this gives "select count(1) from (select * from t) a"; MySQL demands
    // the alias on a derived table. A statement that cannot stand inside the parentheses fails
    // here and only costs the count: RowCount becomes -1 and the opened rows stay readable.
    const QString countSql = QStringLiteral("select count(1) from (") + SqlText + QStringLiteral(") a");
    try {
        TUniQuery count(FConnection);
        count.SetParamCheck(false);
        count.SetSQL(countSql);
        count.Open();
        RowCount = count.Eof() ? -1 : count.Fields(0).AsInteger();
    } catch (const Exception &e) {
        Log()->Debug(QStringLiteral("count query error: ") + countSql + kCrLf + e.Message());
        RowCount = -1;
    }
}

// Moves forward only: from row 3, index 6 takes three steps, while index 2 takes none. If the rows
// run out on the way it stops without an error, so HasData tells whether the row was reached.
void TUniDBReader::GotoIndex(int index)
{
    Log()->Debug(QStringLiteral("TUniDBReader.GotoIndex, param index: ") + QString::number(index) +
                 QStringLiteral(", self index: ") + QString::number(FRowIndex) + QStringLiteral(", RecNo: ") +
                 QString::number(FQuery ? FQuery->RecNo() : 0));
    if (index == 1 && FRowIndex != 1) {
        if (!FQuery)
            throw Exception(QStringLiteral("Query is nil"));
        if (!FQuery->Active())
            throw Exception(QStringLiteral("Query is not active"));
        if (FQuery->Eof())
            throw Exception(QStringLiteral("Query is end"));
    }
    while (FRowIndex < index && HasData())
        Next();
}

bool TUniDBReader::HasData()
{
    return FQuery && FQuery->Active() && !FQuery->Eof();
}

void TUniDBReader::Next()
{
    ++FRowIndex;
    FQuery->Next();
}

void TUniDBReader::Close()
{
    FieldNames.clear();
    if (FQuery)
        FQuery->Close();
    RowCount = 0;
}

QString TUniDBReader::GetFieldName(int column)
{
    // A column outside the list gives an empty name, whereas FieldOf raises an error for one
    // outside the query.
    return FieldNames.value(column);
}

TField &TUniDBReader::FieldOf(int column)
{
    if (column < 0 || column >= FQuery->FieldCount())
        throw Exception(QStringLiteral("TUniDBReader: no column ") + QString::number(column) + QStringLiteral(" in the query"));
    return FQuery->Fields(column);
}

// The order of the tests decides the form: binary bytes become hexadecimal (0A FF gives "0AFF"),
// dates follow the global format switch, and what is not a large object returns as plain text.
// Only large objects reach the file branch.
QString TUniDBReader::ValueOf(int column, bool filtered)
{
    TField &field = FieldOf(column);
    const TFieldType type = field.DataType();
    if (type == TFieldType::ftBytes || type == TFieldType::ftVarBytes)
        return QString::fromLatin1(field.AsBytes().toHex().toUpper());
    if (IsDateFieldType(type) && GFormatDatesOnDBRead)
        return FieldValueToText(field);
    if (!IsLargeObject(type))
        return field.AsString();
    const auto *blobOptions = dynamic_cast<const TBlobUnloadOptions *>(LobOptions);
    // A NULL makes no file, and unfiltered reads get the content itself even when separate files
    // are switched on.
    if (!filtered || !blobOptions || !blobOptions->ToSeparateFile || field.IsNull())
        return field.AsString();
    // The column name becomes part of a file name: separators in it must not lead elsewhere.
    QString fieldName = field.FieldName();
    fieldName.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // The folder is prepared for this row before the file is opened in it.
    blobOptions->PrepareFolder(FRowIndex);
    // A column "a/b" ends the name with ".a_b.blob", so several large columns of one row get files
    // of their own. An existing file of that name is overwritten.
    const QString fileName = blobOptions->GetBlobFileName(FRowIndex) + QLatin1Char('.') + fieldName + QStringLiteral(".blob");
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(field.AsBytes()) < 0)
        throw EInOutError(QStringLiteral("Unable to write to ") + fileName);
    // The file's name takes the place of the value in the output.
    return fileName;
}

QString TUniDBReader::GetValue(int column)
{
    return ValueOf(column, false);
}

QString TUniDBReader::FilteredValue(int column)
{
    return ValueOf(column, true);
}
