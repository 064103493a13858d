#pragma once
// A statement with named parameters and, when it returns rows, its result set. Shaped like the
// query component the system's data-access code was written against: SQL text, Params, Prepare,
// ExecSQL / Open, Fields, Eof / Next, RowsAffected.
//
// A statement with parameters (or one explicitly prepared) runs as a server-side prepared statement
// with the values bound; one without parameters runs through the text protocol. Result rows are read
// in full when the statement runs, so RecordCount is always known and the connection is free again
// at once; they are kept packed as the server sent them (TResultRows).
//
// With cached updates on, the rows of a result that comes from one table with a primary key can be
// edited once FindKeyFields has found that key: Edit, SetFieldValue, then Post writes the row to the
// table (or Cancel drops the change).
#include "mysql/db/UUniConnection.h"
#include "mysql/db/UUniField.h"
#include "mysql/db/UResultRows.h"
#include "mysql/db/UUniParams.h"
#include "mysql/db/USqlLexer.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct st_mysql_stmt;
struct st_mysql_res;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit };

class TUniQuery {
public:
    explicit TUniQuery(TUniConnection *connection = nullptr);
    virtual ~TUniQuery();
    TUniQuery(const TUniQuery &) = delete;
    TUniQuery &operator=(const TUniQuery &) = delete;

    TUniConnection *Connection() const { return FConnection; }
    void SetConnection(TUniConnection *connection);

    // Setting the text closes the result, unprepares and re-reads the parameter names (values of
    // parameters whose names stay are kept).
    QString SQL() const { return FSQL; }
    virtual void SetSQL(const QString &sql);
    // Off: ":name" is not a parameter and the text runs as it is (scripts, user texts).
    bool ParamCheck() const { return FParamCheck; }
    void SetParamCheck(bool check);
    TParams &Params() { return FParams; }
    TParam &ParamByName(const QString &name) { return FParams.ParamByName(name); }

    void Prepare();
    void Unprepare();
    bool Prepared() const { return FStmt != nullptr; }

    // Runs the statement. Its result rows, when it has some, become the current result set.
    // Raises EDatabaseError (statement text, CR LF, server message).
    virtual void Execute();
    void ExecSQL() { Execute(); }
    // Runs a prepared statement once per array element of the parameters (TParams::SetValueCount):
    // elements 0 .. iterations-1. RowsAffected is the sum.
    void Execute(int iterations);
    // Runs the statement and positions on the first row.
    virtual void Open() { Execute(); }
    void Close();
    // Takes over another query's text and result (fields, rows, counts), leaving that one closed: a
    // script keeps the rows of its last statement that returned some this way.
    void TakeResult(TUniQuery &source);
    bool Active() const { return FActive; }

    qint64 RowsAffected() const { return FRowsAffected; }
    // The rows an UPDATE found, changed or not; -1 when the server did not say.
    qint64 RowsMatched() const { return FRowsMatched; }
    quint64 LastInsertId() const { return FLastInsertId; }

    // Result set navigation; RecNo counts from 1 (0 on an empty result).
    bool Eof() const;
    bool Bof() const { return FRow == 0; }
    bool IsEmpty() const { return FRows.Count() == 0; }
    void First() { FRow = 0; }
    void Next();
    int RecNo() const { return FRows.Count() == 0 ? 0 : FRow + 1; }
    // Moves to the record (1 .. RecordCount); a record being edited is posted first.
    void SetRecNo(int recNo);
    int RecordCount() const { return FRows.Count(); }

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField &Fields(int index) { return *FFields.at(index); }
    // Without regard to letter case; FieldByName raises EDatabaseError "Field 'x' not found".
    TField *FindField(const QString &name);
    TField &FieldByName(const QString &name);
    QStringList FieldNames() const;

    // Hints kept for callers shaped on the original components; the result is always read in full.
    void SetUniDirectional(bool on) { FUniDirectional = on; }
    bool UniDirectional() const { return FUniDirectional; }
    void SetQueryRecCount(bool on) { FQueryRecCount = on; }
    bool QueryRecCount() const { return FQueryRecCount; }
    void SetFetchRows(int rows) { FFetchRows = rows; }
    int FetchRows() const { return FFetchRows; }
    // Kept for callers shaped on the original components: a statement with parameters is prepared
    // on its first run either way and stays prepared until its text changes or Unprepare.
    void SetAutoPrepare(bool on) { FAutoPrepare = on; }
    bool AutoPrepare() const { return FAutoPrepare; }
    TSpecificOptions &SpecificOptions() { return FSpecificOptions; }

    // The cell bytes of the current row for TField; nullptr for a null value. The bytes belong to
    // the result: valid until the row changes or the query closes.
    const QByteArray *CurrentValue(int column) const;
    // Any record's cell without moving to it (0-based row); the record being edited shows its
    // changed values. nullopt for null.
    std::optional<QByteArrayView> ValueAt(int row, int column) const;

    // Editing. With cached updates on, a result whose fields all come from one table that has a
    // primary key, every key field among them, can be modified.
    void SetCachedUpdates(bool on) { FCachedUpdates = on; }
    bool CachedUpdates() const { return FCachedUpdates; }
    bool CanModify() const { return FActive && !FKeyFields.empty(); }
    // Looks up the key of the result's table, which CanModify needs. It runs a query of its own
    // on the connection, so the caller chooses when (after a whole script, say, so that nothing
    // comes between the user's statements).
    void FindKeyFields();
    // "`schema`.`table`" of an editable result, else empty.
    QString UpdatingTable() const;
    TDataSetState State() const;
    // Raises EDatabaseError when the result can not be modified or is empty.
    void Edit();
    // Raises EDatabaseError "Dataset not in edit or insert mode" outside Edit.
    void SetFieldValue(int column, const std::optional<QByteArray> &value);
    // Writes the changed fields of the record being edited to its table row, found by its key as
    // it was read; on success the record keeps the new values and the query browses again. A
    // failure raises EDatabaseError and the record stays in edit with the user's values.
    void Post();
    void Cancel();

protected:
    // The text actually sent (the metadata component builds its own).
    const TParsedStatement &Parsed() const { return FParsed; }

private:
    TUniConnection &RequireConnection() const;
    void RunText();
    void RunPrepared(int firstElement, int elementCount);
    void BindAndExecuteOnce(int element);
    void ReadTextResult(st_mysql_res *result);
    void ReadPreparedResult();
    void SetFieldsFrom(st_mysql_res *metadata);
    void WriteEditedRow(const std::vector<int> &changed);
    static QString QuoteIdentifier(const QString &name);
    void ResetResult();
    [[noreturn]] void RaiseStmtError();

    TUniConnection *FConnection = nullptr;
    QString FSQL;
    bool FParamCheck = true;
    TParsedStatement FParsed;
    TParams FParams;
    st_mysql_stmt *FStmt = nullptr;
    quint64 FStmtGeneration = 0;  // the connection session the statement was prepared on
    bool FActive = false;
    std::vector<std::unique_ptr<TField>> FFields;
    TResultRows FRows;
    int FRow = 0;
    // The current row's cells as TField reads them, made when the row is first read.
    mutable std::vector<QByteArray> FCurrentCells;
    mutable std::vector<bool> FCurrentNulls;
    mutable int FCurrentCellsRow = -1;
    bool FCachedUpdates = false;
    std::vector<int> FKeyFields;  // the fields of the table's primary key, when the result is editable
    bool FEditing = false;
    int FEditRow = -1;
    qint64 FRowsMatched = -1;
    std::vector<std::optional<QByteArray>> FEditBuffer;
    qint64 FRowsAffected = 0;
    quint64 FLastInsertId = 0;
    bool FUniDirectional = false;
    bool FQueryRecCount = false;
    int FFetchRows = 25;
    bool FAutoPrepare = false;
    TSpecificOptions FSpecificOptions;
};
