/*
 * Runs SQL through the MySQL client library and keeps the whole result in memory as text bytes
 * with a row cursor. SetSQL parses the text and rebuilds the parameters; Execute then sends it
 * directly or through a prepared statement, and both ways fill the same FFields and FRows. Each
 * run starts with ResetResult, while the prepared handle outlives results and is dropped when the
 * text or connection changes. On top of the stored rows, Edit, SetFieldValue and Post change one
 * row in a buffer and write it back as an UPDATE found by the primary key.
 */
#include "mysql/db/UUniQuery.h"

#include <mysql.h>

#include <cstring>

namespace {

struct TColumnKind {
    TFieldType Type;
    QString DBTypeName;
};

// The library reports BLOB and TEXT, or BINARY and CHAR, under the same type code; the character
// set tells them apart.
bool IsBinaryCharset(const MYSQL_FIELD &field)
{
    return field.charsetnr == 63;
}

// Maps a column to a field type wide enough for its range. INT UNSIGNED reaches 4294967295, too
// much for 32 signed bits, so it becomes ftLargeint, and SMALLINT UNSIGNED with its 65535 becomes
// ftWord. MEDIUMINT UNSIGNED ends at 16777215 and fits ftInteger as it is. With useUnicode, texts
// get the wide variants.
TColumnKind ColumnKind(const MYSQL_FIELD &field, bool useUnicode)
{
    const bool isUnsigned = (field.flags & UNSIGNED_FLAG) != 0;
    const QString unsignedSuffix = isUnsigned ? QStringLiteral(" UNSIGNED") : QString();
    const TFieldType text = useUnicode ? TFieldType::ftWideString : TFieldType::ftString;
    const TFieldType memo = useUnicode ? TFieldType::ftWideMemo : TFieldType::ftMemo;
    switch (field.type) {
    case MYSQL_TYPE_TINY: return {TFieldType::ftSmallint, QStringLiteral("TINYINT") + unsignedSuffix};
    case MYSQL_TYPE_SHORT:
        return {isUnsigned ? TFieldType::ftWord : TFieldType::ftSmallint, QStringLiteral("SMALLINT") + unsignedSuffix};
    case MYSQL_TYPE_INT24: return {TFieldType::ftInteger, QStringLiteral("MEDIUMINT") + unsignedSuffix};
    case MYSQL_TYPE_LONG:
        return {isUnsigned ? TFieldType::ftLargeint : TFieldType::ftInteger, QStringLiteral("INT") + unsignedSuffix};
    case MYSQL_TYPE_LONGLONG: return {TFieldType::ftLargeint, QStringLiteral("BIGINT") + unsignedSuffix};
    case MYSQL_TYPE_FLOAT: return {TFieldType::ftFloat, QStringLiteral("FLOAT")};
    case MYSQL_TYPE_DOUBLE: return {TFieldType::ftFloat, QStringLiteral("DOUBLE")};
    // Decimals travel as texts so no digit is lost on the way.
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return {TFieldType::ftFMTBcd, QStringLiteral("DECIMAL")};
    case MYSQL_TYPE_YEAR: return {TFieldType::ftSmallint, QStringLiteral("YEAR")};
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return {TFieldType::ftDate, QStringLiteral("DATE")};
    case MYSQL_TYPE_TIME: return {TFieldType::ftTime, QStringLiteral("TIME")};
    case MYSQL_TYPE_DATETIME: return {TFieldType::ftDateTime, QStringLiteral("DATETIME")};
    case MYSQL_TYPE_TIMESTAMP: return {TFieldType::ftDateTime, QStringLiteral("TIMESTAMP")};
    case MYSQL_TYPE_BIT: return {TFieldType::ftLargeint, QStringLiteral("BIT")};
    case MYSQL_TYPE_NULL: return {text, QStringLiteral("NULL")};
    case MYSQL_TYPE_ENUM: return {text, QStringLiteral("ENUM")};
    case MYSQL_TYPE_SET: return {text, QStringLiteral("SET")};
    case MYSQL_TYPE_JSON: return {memo, QStringLiteral("JSON")};
    case MYSQL_TYPE_GEOMETRY: return {TFieldType::ftBlob, QStringLiteral("GEOMETRY")};
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        if (IsBinaryCharset(field)) return {TFieldType::ftBlob, QStringLiteral("BLOB")};
        return {memo, QStringLiteral("TEXT")};
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_VAR_STRING:
        if (IsBinaryCharset(field)) return {TFieldType::ftVarBytes, QStringLiteral("VARBINARY")};
        return {text, QStringLiteral("VARCHAR")};
    case MYSQL_TYPE_STRING:
        // Result sets describe ENUM and SET columns as plain strings with a flag, so the flags are
        // tested before the column can pass for BINARY or CHAR.
        if (field.flags & ENUM_FLAG) return {text, QStringLiteral("ENUM")};
        if (field.flags & SET_FLAG) return {text, QStringLiteral("SET")};
        if (IsBinaryCharset(field)) return {TFieldType::ftBytes, QStringLiteral("BINARY")};
        return {text, QStringLiteral("CHAR")};
    default: return {TFieldType::ftUnknown, QStringLiteral("UNKNOWN")};
    }
}

// Characters for texts (the server gives bytes), bytes otherwise.
int ColumnSize(const MYSQL_FIELD &field, TFieldType type)
{
    const auto length = static_cast<qint64>(field.length);
    const bool isText = type == TFieldType::ftString || type == TFieldType::ftWideString ||
                        type == TFieldType::ftMemo || type == TFieldType::ftWideMemo;
    if (isText && !IsBinaryCharset(field)) {
        // A VARCHAR(50) in utf8mb4 is reported with 200 bytes; divided by the 4 bytes of its
        // longest character that is 50. A set the library doesn't know, or one with single-byte
        // characters, keeps the byte length.
        if (const MARIADB_CHARSET_INFO *charset = mariadb_get_charset_by_nr(field.charsetnr))
            if (charset->char_maxlen > 1) return static_cast<int>(qMin<qint64>(length / charset->char_maxlen, INT_MAX));
    }
    // A LONGTEXT can report 4294967295, which would turn negative in an int.
    return static_cast<int>(qMin<qint64>(length, INT_MAX));
}

// The storage a bound parameter value needs while the statement runs. Reserved up front so the
// pointers handed to the client library stay valid.
struct TBindStorage {
    // There is one slot per marker in every vector, and a value uses the one that suits its type.
    // BindValue assigns to slots but doesn't resize a vector, since Binds holds addresses inside
    // them.
    explicit TBindStorage(size_t count) : Binds(count), Lengths(count), Nulls(count), Integers(count), Doubles(count), Times(count), Texts(count) {}
    std::vector<MYSQL_BIND> Binds;
    std::vector<unsigned long> Lengths;
    std::vector<my_bool> Nulls;
    std::vector<long long> Integers;
    std::vector<double> Doubles;
    std::vector<MYSQL_TIME> Times;
    std::vector<QByteArray> Texts;
};

bool IsBinaryFieldType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftBlob: case TFieldType::ftBytes: case TFieldType::ftVarBytes: case TFieldType::ftGraphic:
        return true;
    default:
        return false;
    }
}

// Fills slot i for one marker. The variant's own type selects the form sent to the server; the
// parameter's field type matters just for texts, where it decides between bytes and UTF-8.
void BindValue(TBindStorage &s, size_t i, const QVariant &value, TFieldType type)
{
    MYSQL_BIND &b = s.Binds[i];
    // The library reads members that are not set here, so they have to be zero.
    std::memset(&b, 0, sizeof b);
    b.length = &s.Lengths[i];
    b.is_null = &s.Nulls[i];
    s.Nulls[i] = 0;
    if (!value.isValid() || value.isNull()) {
        b.buffer_type = MYSQL_TYPE_NULL;
        s.Nulls[i] = 1;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int: case QMetaType::Short: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::UInt: case QMetaType::UShort: case QMetaType::ULong: case QMetaType::ULongLong:
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        // Signed 64 bits hold any 32-bit unsigned value, so the flag is needed for the 64-bit
        // kinds alone. 18446744073709551615 is stored with the bits of -1 and read back correctly
        // thanks to the flag.
        b.is_unsigned = value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong;
        s.Integers[i] = b.is_unsigned ? static_cast<long long>(value.toULongLong()) : value.toLongLong();
        b.buffer = &s.Integers[i];
        return;
    case QMetaType::Double: case QMetaType::Float:
        b.buffer_type = MYSQL_TYPE_DOUBLE;
        s.Doubles[i] = value.toDouble();
        b.buffer = &s.Doubles[i];
        return;
    case QMetaType::QDate: case QMetaType::QDateTime: case QMetaType::QTime: {
        MYSQL_TIME &t = s.Times[i];
        std::memset(&t, 0, sizeof t);
        // A QTime gets an invalid date, which leaves year, month and day at zero; a QDate gets
        // midnight.
        const QDate date = value.typeId() == QMetaType::QTime ? QDate() : (value.typeId() == QMetaType::QDate ? value.toDate() : value.toDateTime().date());
        const QTime time = value.typeId() == QMetaType::QDate ? QTime(0, 0) : (value.typeId() == QMetaType::QTime ? value.toTime() : value.toDateTime().time());
        if (date.isValid()) {
            t.year = static_cast<unsigned>(date.year());
            t.month = static_cast<unsigned>(date.month());
            t.day = static_cast<unsigned>(date.day());
        }
        t.hour = static_cast<unsigned>(time.hour());
        t.minute = static_cast<unsigned>(time.minute());
        t.second = static_cast<unsigned>(time.second());
        // The field counts microseconds: 250 ms become 250000.
        t.second_part = static_cast<unsigned long>(time.msec()) * 1000;
        t.time_type = value.typeId() == QMetaType::QDate ? MYSQL_TIMESTAMP_DATE
                      : value.typeId() == QMetaType::QTime ? MYSQL_TIMESTAMP_TIME : MYSQL_TIMESTAMP_DATETIME;
        b.buffer_type = value.typeId() == QMetaType::QDate ? MYSQL_TYPE_DATE
                        : value.typeId() == QMetaType::QTime ? MYSQL_TYPE_TIME : MYSQL_TYPE_DATETIME;
        b.buffer = &t;
        return;
    }
    case QMetaType::QByteArray:
        s.Texts[i] = value.toByteArray();
        b.buffer_type = MYSQL_TYPE_BLOB;
        break;
    default:
        // Texts of binary columns go byte for byte; every other text as UTF-8 (the connection's set).
        s.Texts[i] = IsBinaryFieldType(type) ? value.toString().toLatin1() : value.toString().toUtf8();
        b.buffer_type = IsBinaryFieldType(type) ? MYSQL_TYPE_BLOB : MYSQL_TYPE_STRING;
        break;
    }
    // The address is taken after the text is in its slot, because the assignment replaces the
    // slot's memory. The slot keeps the bytes alive until the statement has run, which a temporary
    // from toUtf8 would not.
    b.buffer = const_cast<char *>(s.Texts[i].constData());
    b.buffer_length = static_cast<unsigned long>(s.Texts[i].size());
    s.Lengths[i] = b.buffer_length;
}

// An UPDATE's information text: "Rows matched: 1  Changed: 0  Warnings: 0".
qint64 RowsMatchedOf(const char *info)
{
    // The answer -1 means the count is unknown, as for statements without information text; 0
    // means the server looked and matched no row. WriteEditedRow relies on the difference.
    if (!info) return -1;
    const QByteArray text(info);
    const QByteArray label("Rows matched: ");
    const qsizetype at = text.indexOf(label);
    if (at < 0) return -1;
    qsizetype end = at + label.size();
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    bool ok = false;
    // For "Rows matched: 12  Changed: 3" the label ends at 14 and the digits at 16, so the middle
    // part is "12". If no digit follows the label, the conversion fails and gives -1.
    const qint64 matched = text.mid(at + label.size(), end - at - label.size()).toLongLong(&ok);
    return ok ? matched : -1;
}

}  // namespace

TUniQuery::TUniQuery(TUniConnection *connection) : FConnection(connection) {}

TUniQuery::~TUniQuery()
{
    Unprepare();
}

// The result and the handle belong to the old connection, so both go before the pointer changes.
// Text and parameter values stay, and the next prepared run prepares again on the new connection.
void TUniQuery::SetConnection(TUniConnection *connection)
{
    if (connection == FConnection) return;
    Close();
    Unprepare();
    FConnection = connection;
}

// Drops the result and the prepared handle, both made from the old text. Parameters whose names
// occur again keep their values and types, so setting a similar statement doesn't need them bound
// anew.
void TUniQuery::SetSQL(const QString &sql)
{
    Close();
    Unprepare();
    FSQL = sql;
    if (FParamCheck) {
        FParsed = ParseNamedParams(sql);
    } else {
        // The text goes out as it stands, colons included, and the query has no parameters.
        FParsed = TParsedStatement{sql, {}};
    }
    FParams.Rebuild(FParsed.ParamNames);
}

void TUniQuery::SetParamCheck(bool check)
{
    if (check == FParamCheck) return;
    FParamCheck = check;
    // The same text has to be parsed again under the new rule, which also closes an open result.
    SetSQL(FSQL);
}

// Raises unless there is an open connection, so callers can use the reference without testing it.
TUniConnection &TUniQuery::RequireConnection() const
{
    if (!FConnection) throw EDatabaseError(FSQL, QStringLiteral("No connection is set for the query"));
    if (!FConnection->Connected()) throw EDatabaseError(FSQL, QStringLiteral("Not connected"));
    return *FConnection;
}

void TUniQuery::Prepare()
{
    TUniConnection &connection = RequireConnection();
    // A handle is good for the connection session it was made in. When the generation differs, the
    // connection was opened anew in the meantime and the statement is prepared again.
    if (FStmt && FStmtGeneration == connection.Generation()) return;
    Unprepare();
    MYSQL_STMT *stmt = mysql_stmt_init(connection.Handle());
    if (!stmt) connection.RaiseLastError(FSQL);
    const QByteArray text = FParsed.Text.toUtf8();
    if (mysql_stmt_prepare(stmt, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        // The message and state belong to the statement, so they are copied before it is closed.
        EDatabaseError error(FSQL, QString::fromUtf8(mysql_stmt_error(stmt)), mysql_stmt_errno(stmt),
                             QString::fromLatin1(mysql_stmt_sqlstate(stmt)));
        mysql_stmt_close(stmt);
        if (error.IsConnectionLost()) connection.Disconnect();
        throw error;
    }
    // ParamNames needs one entry per marker, repeated names included, because binding goes through
    // it by position. With parameter checking off the list is empty, so a text with one question
    // mark is refused here, 1 against 0.
    if (mysql_stmt_param_count(stmt) != FParsed.ParamNames.size()) {
        mysql_stmt_close(stmt);
        throw EDatabaseError(FSQL, QStringLiteral("The statement has %1 parameter markers, the text names %2")
                                       .arg(mysql_stmt_param_count(stmt)).arg(FParsed.ParamNames.size()));
    }
    // Stored after all checks have passed, so a failed Prepare leaves FStmt null.
    FStmt = stmt;
    FStmtGeneration = connection.Generation();
}

void TUniQuery::Unprepare()
{
    if (!FStmt) return;
    mysql_stmt_close(FStmt);
    FStmt = nullptr;
}

void TUniQuery::Execute()
{
    RequireConnection();
    ResetResult();
    // A text without parameters is sent directly, which spares the extra trip for preparing. If
    // the caller has called Prepare, that statement is used instead.
    if (FParsed.ParamNames.empty() && !FStmt) {
        RunText();
    } else {
        RunPrepared(0, 1);
    }
}

void TUniQuery::Execute(int iterations)
{
    RequireConnection();
    ResetResult();
    // The old result is already gone at this point; a count of 0 or less leaves the query closed.
    if (iterations <= 0) return;
    // This path prepares even a text without parameters, since the same statement runs several
    // times.
    RunPrepared(0, iterations);
}

void TUniQuery::RunText()
{
    TUniConnection &connection = RequireConnection();
    MYSQL *handle = connection.Handle();
    const QByteArray text = FParsed.Text.toUtf8();
    if (mysql_real_query(handle, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        connection.RaiseLastError(FSQL);
    // Rows are taken one by one into the packed store as they arrive, so a large result is never
    // held twice; all of them are read here, which leaves the connection free.
    MYSQL_RES *result = mysql_use_result(handle);
    if (result) {
        try {
            ReadTextResult(result);
        } catch (...) {
            // The library needs the result released even when reading stops halfway, or the
            // connection would refuse the next command.
            mysql_free_result(result);
            throw;
        }
        mysql_free_result(result);
    } else if (mysql_field_count(handle) != 0) {
        // No result although the statement has columns means that fetching it failed. With zero
        // columns it was a statement without rows, handled below.
        connection.RaiseLastError(FSQL);
    } else {
        // These numbers describe the latest result on the handle, so they are taken before the
        // loop below moves to the next one.
        FRowsAffected = static_cast<qint64>(mysql_affected_rows(handle));
        FLastInsertId = mysql_insert_id(handle);
        FRowsMatched = RowsMatchedOf(mysql_info(handle));
    }
    // A procedure call ends with a status result; read it so the connection is free again.
    while (mysql_more_results(handle)) {
        // A value above 0 is an error, 0 is another result and -1 the end. Further results are
        // read and dropped; the first one stays as the query's result.
        if (mysql_next_result(handle) > 0) connection.RaiseLastError(FSQL);
        if (MYSQL_RES *extra = mysql_store_result(handle)) mysql_free_result(extra);
    }
}

// Runs the statement once per array element and adds up the affected rows: elements changing 1, 1
// and 2 rows give 4. The matched count and the insert id are those of the last element that
// returned no rows. An error stops the loop, and elements before it have already run.
void TUniQuery::RunPrepared(int firstElement, int elementCount)
{
    Prepare();
    qint64 affected = 0;
    for (int element = firstElement; element < firstElement + elementCount; ++element) {
        BindAndExecuteOnce(element);
        affected += FRowsAffected;
    }
    FRowsAffected = affected;
}

void TUniQuery::BindAndExecuteOnce(int element)
{
    const size_t count = FParsed.ParamNames.size();
    // Lives until the end of the method, because the library keeps addresses into it from binding
    // through execution.
    TBindStorage storage(count);
    for (size_t i = 0; i < count; ++i) {
        // Looked up by name for each marker, so a name used twice in the text binds the same value
        // to both. An element beyond a parameter's array comes back from ValueAt as null.
        const TParam &param = FParams.ParamByName(FParsed.ParamNames[i]);
        BindValue(storage, i, param.ValueAt(element), param.DataType());
    }
    if (count > 0 && mysql_stmt_bind_param(FStmt, storage.Binds.data())) RaiseStmtError();
    if (mysql_stmt_execute(FStmt) != 0) RaiseStmtError();
    // Metadata exists just for statements that return columns. The fields are built from it first,
    // as ReadPreparedResult takes its column count from FFields.
    if (MYSQL_RES *metadata = mysql_stmt_result_metadata(FStmt)) {
        SetFieldsFrom(metadata);
        mysql_free_result(metadata);
        ReadPreparedResult();
        mysql_stmt_free_result(FStmt);
        // A query changes nothing, and RunPrepared adds this number to its sum.
        FRowsAffected = 0;
    } else {
        FRowsAffected = static_cast<qint64>(mysql_stmt_affected_rows(FStmt));
        FLastInsertId = mysql_stmt_insert_id(FStmt);
        FRowsMatched = RowsMatchedOf(mysql_info(FConnection->Handle()));
    }
    // A procedure call leaves a closing status result here too; while it is pending the connection
    // can't take another command.
    while (mysql_stmt_more_results(FStmt)) {
        if (mysql_stmt_next_result(FStmt) > 0) RaiseStmtError();
        mysql_stmt_free_result(FStmt);
    }
}

void TUniQuery::RaiseStmtError()
{
    // Copied first, because Unprepare closes the statement that owns the message.
    EDatabaseError error(FSQL, QString::fromUtf8(mysql_stmt_error(FStmt)), mysql_stmt_errno(FStmt),
                         QString::fromLatin1(mysql_stmt_sqlstate(FStmt)));
    if (error.IsConnectionLost()) {
        // The statement is closed while its connection still exists, and then the connection is
        // marked as down. After other errors the handle is kept for another try.
        Unprepare();
        if (FConnection) FConnection->Disconnect();
    }
    throw error;
}

// Copies all it needs out of the metadata, so the caller may free it right afterwards. It serves
// both the text and the prepared path and also marks the query as active.
void TUniQuery::SetFieldsFrom(st_mysql_res *metadata)
{
    FFields.clear();
    const bool useUnicode = FConnection && FConnection->SpecificOptions().BoolValue(QStringLiteral("UseUnicode"));
    const unsigned count = mysql_num_fields(metadata);
    MYSQL_FIELD *fields = mysql_fetch_fields(metadata);
    for (unsigned i = 0; i < count; ++i) {
        const MYSQL_FIELD &field = fields[i];
        const TColumnKind kind = ColumnKind(field, useUnicode);
        const bool isDecimal = kind.Type == TFieldType::ftFMTBcd;
        // The reported length counts the decimal point and a sign besides the digits.
        // DECIMAL(10,2) has length 12, and 12 - 1 - 1 gives 10; unsigned it has length 11 and no
        // sign to take off.
        const int precision = isDecimal ? static_cast<int>(field.length) - (field.decimals > 0 ? 1 : 0) -
                                              ((field.flags & UNSIGNED_FLAG) ? 0 : 1)
                                        : 0;
        FFields.push_back(std::make_unique<TField>(this, static_cast<int>(i),
                                                   QString::fromUtf8(field.name, static_cast<qsizetype>(field.name_length)),
                                                   kind.Type, kind.DBTypeName, ColumnSize(field, kind.Type),
                                                   precision, static_cast<int>(field.decimals)));
        auto text = [](const char *value, unsigned length) { return QString::fromUtf8(value, static_cast<qsizetype>(length)); };
        // Schema, table, alias and column as the server names them, not as the statement labels
        // them. FindKeyFields and WriteEditedRow depend on these to address the real column.
        FFields.back()->SetOrigin({text(field.db, field.db_length), text(field.org_table, field.org_table_length),
                                   text(field.table, field.table_length), text(field.org_name, field.org_name_length)});
    }
    FRows.SetColumnCount(static_cast<int>(count));
    FActive = true;
}

void TUniQuery::ReadTextResult(st_mysql_res *result)
{
    SetFieldsFrom(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) FRows.Append(row, mysql_fetch_lengths(result));
    // The end of the rows and a broken transfer look alike; the error number tells them apart.
    if (mysql_errno(FConnection->Handle()) != 0) {
        // Rows that arrived before the break are thrown away, so a partial result can't be taken
        // for a whole one. The exception passes through RunText, which frees the library's result.
        ResetResult();
        FConnection->RaiseLastError(FSQL);
    }
    FRow = 0;
}

// Reads the rows of the executed statement into FRows in the same text form that RunText delivers,
// so the fields need not know which path was taken.
void TUniQuery::ReadPreparedResult()
{
    const size_t columns = FFields.size();
    // Brings the full result to the client, so the connection isn't held up by the separate
    // fetches of long columns below.
    if (mysql_stmt_store_result(FStmt) != 0) RaiseStmtError();
    // Every column comes as text into a small buffer; longer values are fetched again in full.
    constexpr unsigned long InitialBuffer = 64;
    std::vector<MYSQL_BIND> binds(columns);
    std::vector<unsigned long> lengths(columns);
    std::vector<my_bool> nulls(columns);
    std::vector<my_bool> errors(columns);
    // The copies share one block of memory at first. The call to data() below gives each its own;
    // without it all columns would write to the same bytes.
    std::vector<QByteArray> buffers(columns, QByteArray(InitialBuffer, '\0'));
    for (size_t c = 0; c < columns; ++c) {
        std::memset(&binds[c], 0, sizeof(MYSQL_BIND));
        binds[c].buffer_type = MYSQL_TYPE_STRING;
        binds[c].buffer = buffers[c].data();
        binds[c].buffer_length = InitialBuffer;
        binds[c].length = &lengths[c];
        binds[c].is_null = &nulls[c];
        binds[c].error = &errors[c];
    }
    if (columns > 0 && mysql_stmt_bind_result(FStmt, binds.data())) RaiseStmtError();
    std::vector<const char *> values(columns);
    std::vector<QByteArray> longValues(columns);
    for (;;) {
        const int status = mysql_stmt_fetch(FStmt);
        if (status == MYSQL_NO_DATA) break;
        // Status 1 is an error. A truncated row has a status of its own and goes on, as the
        // lengths show which columns have to be fetched again.
        if (status == 1) RaiseStmtError();
        for (size_t c = 0; c < columns; ++c) {
            values[c] = nulls[c] ? nullptr : buffers[c].constData();
            // The library reports the real length even if the value was cut: 64 bytes fit the
            // buffer, while a value of 200 is fetched a second time.
            if (nulls[c] || lengths[c] <= InitialBuffer) continue;
            // One buffer per column, so that several long values of a row stay valid together
            // until Append has taken them.
            QByteArray &full = longValues[c];
            full.resize(static_cast<qsizetype>(lengths[c]));
            MYSQL_BIND whole;
            std::memset(&whole, 0, sizeof whole);
            whole.buffer_type = MYSQL_TYPE_STRING;
            whole.buffer = full.data();
            whole.buffer_length = lengths[c];
            unsigned long wholeLength = 0;
            whole.length = &wholeLength;
            if (mysql_stmt_fetch_column(FStmt, &whole, static_cast<unsigned>(c), 0) != 0) RaiseStmtError();
            values[c] = full.constData();
        }
        FRows.Append(values.data(), lengths.data());
    }
    FRow = 0;
}

// Returns the result, cursor and edit state to that of a query that hasn't run, and discards an
// unposted edit. FStmt, the parameters and FLastInsertId are left alone, so the statement can run
// again without preparing.
void TUniQuery::ResetResult()
{
    FFields.clear();
    FRows.Clear();
    FRow = 0;
    // The cached cells point into the rows just cleared; -1 matches no row and forces them to be
    // built again.
    FCurrentCellsRow = -1;
    FKeyFields.clear();
    FEditing = false;
    FEditBuffer.clear();
    FActive = false;
    FRowsAffected = 0;
    FRowsMatched = -1;
}

void TUniQuery::Close()
{
    ResetResult();
}

// Moves the stored rows over without copying them. SetSQL comes first, as it clears this query's
// own result; after the swaps it would throw away the one just taken. The source ends up closed
// but keeps its text.
void TUniQuery::TakeResult(TUniQuery &source)
{
    SetSQL(source.FSQL);
    std::swap(FFields, source.FFields);
    // Each field refers back to its query for values, so it has to follow the rows to the new
    // owner.
    for (auto &field : FFields) field->FOwner = this;
    std::swap(FRows, source.FRows);
    FRow = source.FRow;
    FActive = source.FActive;
    FRowsAffected = source.FRowsAffected;
    FRowsMatched = source.FRowsMatched;
    FLastInsertId = source.FLastInsertId;
    source.ResetResult();
}

bool TUniQuery::Eof() const
{
    // True at once for an empty result, where 0 >= 0, and otherwise when the cursor stands one
    // past the last row.
    return FRow >= FRows.Count();
}

QString TUniQuery::QuoteIdentifier(const QString &name)
{
    QString quoted = name;
    // A grave accent inside the name is doubled, so it can't end the quoted name early: a name of
    // a, accent, b is written with two accents in the middle.
    quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + quoted + QLatin1Char('`');
}

void TUniQuery::Next()
{
    if (!Eof()) ++FRow;
}

TField *TUniQuery::FindField(const QString &name)
{
    // If two columns share a name, the first one is found; the later one can be reached by its
    // index.
    for (auto &field : FFields)
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

TField &TUniQuery::FieldByName(const QString &name)
{
    if (TField *field = FindField(name)) return *field;
    throw EDatabaseError(QString(), QStringLiteral("Field '%1' not found").arg(name));
}

QStringList TUniQuery::FieldNames() const
{
    QStringList names;
    for (const auto &field : FFields) names << field->FieldName();
    return names;
}

// Gives the bytes of a field in the current row, or nullptr for NULL, for a column out of range
// and past the end. The pointer leads into the edit buffer or the cell cache, so it holds until
// the cursor, the edit or the result changes.
const QByteArray *TUniQuery::CurrentValue(int column) const
{
    if (Eof() || column < 0 || static_cast<size_t>(column) >= FFields.size()) return nullptr;
    if (FEditing && FRow == FEditRow) {
        const std::optional<QByteArray> &edited = FEditBuffer[static_cast<size_t>(column)];
        return edited ? &*edited : nullptr;
    }
    // The cells of a row are set up together on first use and serve all its fields until the
    // cursor moves.
    if (FCurrentCellsRow != FRow) {
        // Views on the stored bytes, not copies; TField copies what it hands out.
        FCurrentCells.assign(FFields.size(), QByteArray());
        FCurrentNulls.assign(FFields.size(), true);
        for (int c = 0; c < FieldCount(); ++c) {
            const auto cell = FRows.Cell(FRow, c);
            if (!cell) continue;
            FCurrentNulls[static_cast<size_t>(c)] = false;
            // An empty cell gets its own empty array, which differs from a null one, so an empty
            // text isn't mistaken for a missing value.
            FCurrentCells[static_cast<size_t>(c)] =
                cell->isEmpty() ? QByteArray("") : QByteArray::fromRawData(cell->data(), cell->size());
        }
        FCurrentCellsRow = FRow;
    }
    if (FCurrentNulls[static_cast<size_t>(column)]) return nullptr;
    return &FCurrentCells[static_cast<size_t>(column)];
}

std::optional<QByteArrayView> TUniQuery::ValueAt(int row, int column) const
{
    // The row being edited shows its unsaved values here as well, so readers by row number agree
    // with CurrentValue. Other rows come straight from the store.
    if (FEditing && row == FEditRow && column >= 0 && static_cast<size_t>(column) < FEditBuffer.size()) {
        const std::optional<QByteArray> &edited = FEditBuffer[static_cast<size_t>(column)];
        if (!edited) return std::nullopt;
        return QByteArrayView(*edited);
    }
    return FRows.Cell(row, column);
}

// Record numbers start at 1 and FRow at 0. Numbers out of range and the current row are ignored,
// which also leaves an edit open.
void TUniQuery::SetRecNo(int recNo)
{
    if (recNo < 1 || recNo > RecordCount() || recNo == FRow + 1) return;
    // Saves the edit before leaving its row. If Post raises, the cursor hasn't moved and the
    // user's values are still there.
    if (FEditing) Post();
    FRow = recNo - 1;
}

// A result can be edited when every field is a column of the same table, no column shows twice,
// and the table's whole primary key is among them.
void TUniQuery::FindKeyFields()
{
    // Emptied first and filled in the last step, so every early return below leaves the result
    // without a key.
    FKeyFields.clear();
    if (!FCachedUpdates || FFields.empty()) return;
    const TField::TOrigin &first = FFields.front()->Origin();
    QStringList columns;
    for (const auto &field : FFields) {
        const TField::TOrigin &origin = field->Origin();
        // An expression such as count(*) has no origin to write back to.
        if (origin.Schema.isEmpty() || origin.Table.isEmpty() || origin.Column.isEmpty()) return;
        // The alias is compared too, because a self-join shows two different rows of one table
        // side by side.
        if (origin.Schema != first.Schema || origin.Table != first.Table || origin.TableAlias != first.TableAlias) return;
        if (columns.contains(origin.Column, Qt::CaseInsensitive)) return;
        columns << origin.Column;
    }
    std::vector<int> keys;
    try {
        // A separate query, since running the lookup on this one would replace the result under
        // examination.
        TUniQuery lookup(FConnection);
        lookup.SetSQL(QStringLiteral("select column_name from information_schema.key_column_usage "
                                     "where constraint_name = 'PRIMARY' and table_schema = :schema and table_name = :tbl "
                                     "order by ordinal_position"));
        lookup.ParamByName(QStringLiteral("schema")).SetAsString(first.Schema);
        lookup.ParamByName(QStringLiteral("tbl")).SetAsString(first.Table);
        lookup.Open();
        for (lookup.First(); !lookup.Eof(); lookup.Next()) {
            const QString keyColumn = lookup.Fields(0).AsString();
            int index = -1;
            // columns received one entry per field, so its index is the field's index too.
            for (int c = 0; c < columns.size(); ++c)
                if (columns[c].compare(keyColumn, Qt::CaseInsensitive) == 0) index = c;
            if (index < 0) return;  // a key column is missing: its rows can not be told apart
            keys.push_back(index);
        }
    } catch (const EDatabaseError &) {
        return;  // without the key the result stays read-only
    }
    FKeyFields = std::move(keys);
}

QString TUniQuery::UpdatingTable() const
{
    if (!CanModify()) return QString();
    // FindKeyFields accepts results from a single table, so the first field's origin stands for
    // all of them.
    const TField::TOrigin &origin = FFields.front()->Origin();
    return QuoteIdentifier(origin.Schema) + QLatin1Char('.') + QuoteIdentifier(origin.Table);
}

TDataSetState TUniQuery::State() const
{
    if (!FActive) return TDataSetState::dsInactive;
    return FEditing ? TDataSetState::dsEdit : TDataSetState::dsBrowse;
}

void TUniQuery::Edit()
{
    if (FEditing) return;
    if (!CanModify()) throw EDatabaseError(FSQL, QStringLiteral("Cannot modify a read-only dataset"));
    if (Eof()) throw EDatabaseError(FSQL, QStringLiteral("Cannot perform this operation on an empty dataset"));
    // Starts with every column as null and fills in those that have a value, so NULL and empty
    // text stay distinct. The stored row is untouched until Post.
    FEditBuffer.assign(FFields.size(), std::nullopt);
    for (int c = 0; c < FieldCount(); ++c)
        if (const auto cell = FRows.Cell(FRow, c)) FEditBuffer[static_cast<size_t>(c)] = cell->toByteArray();
    FEditRow = FRow;
    FEditing = true;
}

void TUniQuery::SetFieldValue(int column, const std::optional<QByteArray> &value)
{
    if (!FEditing) throw EDatabaseError(FSQL, QStringLiteral("Dataset not in edit or insert mode"));
    // The value goes into the buffer as text bytes; a column out of range raises
    // std::out_of_range.
    FEditBuffer.at(static_cast<size_t>(column)) = value;
}

void TUniQuery::Cancel()
{
    FEditing = false;
    FEditBuffer.clear();
    // Post may just have replaced the stored bytes, and cached views on the old ones must not be
    // used again.
    FCurrentCellsRow = -1;
}

// Compares the buffer with the stored row, writes the differences to the server, and takes them
// into the store. Without a change no statement is sent.
void TUniQuery::Post()
{
    if (!FEditing) return;
    std::vector<int> changed;
    for (int c = 0; c < FieldCount(); ++c) {
        const auto stored = FRows.Cell(FEditRow, c);
        const std::optional<QByteArray> &edited = FEditBuffer[static_cast<size_t>(c)];
        // The null states are compared first, so a change from NULL to an empty text counts. The
        // bytes are compared when both sides have a value.
        if (stored.has_value() != edited.has_value() || (stored && *stored != QByteArrayView(*edited))) changed.push_back(c);
    }
    // The server comes first: if it refuses, the exception leaves the stored row as it was and the
    // edit open, ready to be corrected or cancelled.
    if (!changed.empty()) WriteEditedRow(changed);
    FRows.Replace(FEditRow, FEditBuffer);
    Cancel();
}

// The changed fields go to the row found by the key as it was read. A row nobody matches was
// deleted or had its key changed since the query ran; saying nothing would lose the user's edit.
void TUniQuery::WriteEditedRow(const std::vector<int> &changed)
{
    QStringList sets;
    QStringList keys;
    // Changing column 2, name, in a table with key column 0, id, gives "set name = :v2 where id =
    // :k0", with the names quoted. The two prefixes allow a key column to change: its new value is
    // v0 and its old one k0.
    for (const int c : changed) sets << QuoteIdentifier(FFields[static_cast<size_t>(c)]->Origin().Column) + QStringLiteral(" = :v%1").arg(c);
    for (const int k : FKeyFields) keys << QuoteIdentifier(FFields[static_cast<size_t>(k)]->Origin().Column) + QStringLiteral(" = :k%1").arg(k);
    const QString sql = QStringLiteral("update ") + UpdatingTable() + QStringLiteral(" set ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" where ") + keys.join(QStringLiteral(" and "));
    TUniQuery update(FConnection);
    update.SetSQL(sql);
    // Binary fields travel as bytes; other values go as text and the server converts them to the
    // column's type.
    auto bind = [&](const QString &name, const TField &field, const std::optional<QByteArrayView> &value) {
        TParam &param = update.ParamByName(name);
        if (!value) param.Clear();
        else if (field.IsBinary()) param.SetAsBytes(value->toByteArray());
        else param.SetAsString(QString::fromUtf8(*value));
    };
    for (const int c : changed) {
        const std::optional<QByteArray> &edited = FEditBuffer[static_cast<size_t>(c)];
        bind(QStringLiteral("v%1").arg(c), *FFields[static_cast<size_t>(c)],
             edited ? std::optional<QByteArrayView>(*edited) : std::nullopt);
    }
    // The keys come from the store and not from the edit buffer, or an edited key would search for
    // a row that doesn't exist yet.
    for (const int k : FKeyFields) bind(QStringLiteral("k%1").arg(k), *FFields[static_cast<size_t>(k)], FRows.Cell(FEditRow, k));
    update.ExecSQL();
    // Matched rows are tested, not changed ones: if someone else has already stored the same
    // values, the server changes 0 rows but matches 1, and the save counts as done. An unknown
    // count of -1 passes.
    if (update.RowsMatched() == 0)
        throw EDatabaseError(sql, QStringLiteral("The row was not saved: it was deleted or its key was changed since the query ran"));
}
