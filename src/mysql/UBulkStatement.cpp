/*
 * Runs one prepared statement again and again over rows of bound cells, keeping the server-side
 * handle and the bind array between runs. Execute and CountRows both go through BindAndExecute,
 * which first lets Prepare renew the handle if the session changed, then points the binds at the
 * caller's values and executes; the two differ in how they consume the result. The client library
 * gets pointers into the values, so these must stay in place until the execution returns. Failed
 * client calls end in RaiseError, which also gives up the handle when the connection is lost.
 */
#include "mysql/UBulkStatement.h"

#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"

#include <mysql.h>

#include <cstring>

TBulkStatement::TBulkStatement(TUniConnection *connection, QString text, QString displayText, int paramCount)
    : FConnection(connection), FText(std::move(text)), FDisplayText(std::move(displayText)), FParamCount(paramCount),
      FBinds(sizeof(MYSQL_BIND) * size_t(paramCount)), FLengths(size_t(paramCount)), FNulls(size_t(paramCount), 1)
{
    auto *binds = reinterpret_cast<MYSQL_BIND *>(FBinds.data());
    std::memset(binds, 0, FBinds.size());
    for (int i = 0; i < FParamCount; ++i) {
        binds[i].buffer_type = MYSQL_TYPE_NULL;
        // The library reads lengths and null flags through these pointers at each execution, so
        // both vectors must keep their size for the life of the statement.
        binds[i].length = &FLengths[size_t(i)];
        binds[i].is_null = reinterpret_cast<my_bool *>(&FNulls[size_t(i)]);
    }
}

TBulkStatement::~TBulkStatement()
{
    Close();
}

void TBulkStatement::Close()
{
    if (FStmt)
        mysql_stmt_close(FStmt);
    FStmt = nullptr;
}

bool TBulkStatement::Prepare()
{
    // A handle belongs to the session that made it; after a reconnect the generation differs and
    // the text is prepared anew.
    if (FStmt && FGeneration == FConnection->Generation() && FConnection->Connected())
        return false;
    Close();
    FBound = false;
    MYSQL_STMT *stmt = mysql_stmt_init(FConnection->Handle());
    if (!stmt)
        FConnection->RaiseLastError(FDisplayText);
    FStmt = stmt;
    FGeneration = FConnection->Generation();
    const QByteArray text = FText.toUtf8();
    if (mysql_stmt_prepare(FStmt, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        RaiseError();
    if (mysql_stmt_param_count(FStmt) != static_cast<unsigned long>(FParamCount)) {
        // Read before Close, which frees the handle the count comes from.
        const auto markers = mysql_stmt_param_count(FStmt);
        Close();
        throw EDatabaseError(FDisplayText, QStringLiteral("The statement has %1 parameter markers, %2 values are bound")
                                               .arg(markers)
                                               .arg(FParamCount));
    }
    return true;
}

// The bind array stays filled from one execution to the next: only a value whose type, buffer or
// sign changed is written again, and the array is handed to the client library again only then
// (which also spares sending the parameter types with every execution). A NULL keeps its
// parameter's type and only raises its null flag.
qint64 TBulkStatement::Execute(const TBoundValue *const *values)
{
    BindAndExecute(values);
    // Taken before the loop, since moving to a further result replaces the count.
    const qint64 affected = static_cast<qint64>(mysql_stmt_affected_rows(FStmt));
    // Results left unread would keep the connection from taking its next command.
    while (mysql_stmt_more_results(FStmt)) {
        if (mysql_stmt_next_result(FStmt) > 0)
            RaiseError();
        mysql_stmt_free_result(FStmt);
    }
    return affected;
}

qint64 TBulkStatement::CountRows(const TBoundValue *const *values)
{
    BindAndExecute(values);
    // Brings the whole result to the client; before that the row count is not complete.
    if (mysql_stmt_store_result(FStmt) != 0)
        RaiseError();
    const qint64 rows = static_cast<qint64>(mysql_stmt_num_rows(FStmt));
    mysql_stmt_free_result(FStmt);
    return rows;
}

void TBulkStatement::BindAndExecute(const TBoundValue *const *values)
{
    // A new handle knows no binds. FBound also covers a run that prepared the statement but failed
    // before its binds were accepted.
    bool rebind = Prepare() || !FBound;
    auto *binds = reinterpret_cast<MYSQL_BIND *>(FBinds.data());
    for (int i = 0; i < FParamCount; ++i) {
        MYSQL_BIND &bind = binds[i];
        const TBoundValue &value = *values[i];
        enum_field_types type = bind.buffer_type;
        void *buffer = bind.buffer;
        my_bool isUnsigned = bind.is_unsigned;
        unsigned long length = 0;
        switch (value.Kind) {
        case TBoundValue::bvNull:
            FNulls[size_t(i)] = 1;
            // The old buffer pointer may stay, as it is not read while the flag is set.
            continue;
        case TBoundValue::bvInteger:
        case TBoundValue::bvUnsigned:
            type = MYSQL_TYPE_LONGLONG;
            isUnsigned = value.Kind == TBoundValue::bvUnsigned;
            buffer = const_cast<qint64 *>(&value.Integer);
            length = sizeof(qint64);
            break;
        case TBoundValue::bvText:
        case TBoundValue::bvBytes:
            type = value.Kind == TBoundValue::bvText ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
            isUnsigned = 0;
            buffer = const_cast<char *>(value.Bytes().data());
            length = static_cast<unsigned long>(value.Bytes().size());
            break;
        }
        FNulls[size_t(i)] = 0;
        FLengths[size_t(i)] = length;
        // A cell going from 40 to 45 ASCII characters keeps its inline buffer, so only FLengths
        // changes; at 47 the text moves to the long buffer and the new address forces a rebind.
        if (type != bind.buffer_type || buffer != bind.buffer || isUnsigned != bind.is_unsigned) {
            bind.buffer_type = type;
            bind.buffer = buffer;
            bind.is_unsigned = isUnsigned;
            rebind = true;
        }
    }
    if (rebind && FParamCount > 0) {
        if (mysql_stmt_bind_param(FStmt, binds))
            RaiseError();
        FBound = true;
    }
    if (mysql_stmt_execute(FStmt) != 0)
        RaiseError();
}

void TBulkStatement::RaiseError()
{
    // Copies the message, code and state out of the handle before Close can free it.
    EDatabaseError error(FDisplayText, QString::fromUtf8(mysql_stmt_error(FStmt)), mysql_stmt_errno(FStmt),
                         QString::fromLatin1(mysql_stmt_sqlstate(FStmt)));
    if (error.IsConnectionLost()) {
        Close();
        FConnection->DropLost(error);
    }
    throw error;
}
