#include "mysql/UBulkStatement.h"

#include "mysql/db/UDatabaseError.h"
#include "mysql/db/UUniConnection.h"

#include <mysql.h>

#include <cstring>

TBulkStatement::TBulkStatement(TUniConnection *connection, QString text, QString displayText, int paramCount)
    : FConnection(connection), FText(std::move(text)), FDisplayText(std::move(displayText)), FParamCount(paramCount),
      FBinds(sizeof(MYSQL_BIND) * size_t(paramCount)), FLengths(size_t(paramCount)), FNulls(size_t(paramCount))
{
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

void TBulkStatement::Prepare()
{
    if (FStmt && FGeneration == FConnection->Generation() && FConnection->Connected())
        return;
    Close();
    MYSQL_STMT *stmt = mysql_stmt_init(FConnection->Handle());
    if (!stmt)
        FConnection->RaiseLastError(FDisplayText);
    FStmt = stmt;
    FGeneration = FConnection->Generation();
    const QByteArray text = FText.toUtf8();
    if (mysql_stmt_prepare(FStmt, text.constData(), static_cast<unsigned long>(text.size())) != 0)
        RaiseError();
    if (mysql_stmt_param_count(FStmt) != static_cast<unsigned long>(FParamCount)) {
        const auto markers = mysql_stmt_param_count(FStmt);
        Close();
        throw EDatabaseError(FDisplayText, QStringLiteral("The statement has %1 parameter markers, %2 values are bound")
                                               .arg(markers)
                                               .arg(FParamCount));
    }
}

qint64 TBulkStatement::Execute(const TBoundValue *const *values)
{
    Prepare();
    auto *binds = reinterpret_cast<MYSQL_BIND *>(FBinds.data());
    std::memset(binds, 0, FBinds.size());
    for (int i = 0; i < FParamCount; ++i) {
        MYSQL_BIND &bind = binds[i];
        const TBoundValue &value = *values[i];
        bind.length = &FLengths[size_t(i)];
        bind.is_null = reinterpret_cast<my_bool *>(&FNulls[size_t(i)]);
        FNulls[size_t(i)] = 0;
        switch (value.Kind) {
        case TBoundValue::bvNull:
            bind.buffer_type = MYSQL_TYPE_NULL;
            FNulls[size_t(i)] = 1;
            break;
        case TBoundValue::bvInteger:
        case TBoundValue::bvUnsigned:
            bind.buffer_type = MYSQL_TYPE_LONGLONG;
            bind.is_unsigned = value.Kind == TBoundValue::bvUnsigned;
            bind.buffer = const_cast<qint64 *>(&value.Integer);
            break;
        case TBoundValue::bvText:
        case TBoundValue::bvBytes:
            bind.buffer_type = value.Kind == TBoundValue::bvText ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
            bind.buffer = const_cast<char *>(value.Text.constData());
            bind.buffer_length = static_cast<unsigned long>(value.Text.size());
            FLengths[size_t(i)] = bind.buffer_length;
            break;
        }
    }
    if (FParamCount > 0 && mysql_stmt_bind_param(FStmt, binds))
        RaiseError();
    if (mysql_stmt_execute(FStmt) != 0)
        RaiseError();
    const qint64 affected = static_cast<qint64>(mysql_stmt_affected_rows(FStmt));
    while (mysql_stmt_more_results(FStmt)) {
        if (mysql_stmt_next_result(FStmt) > 0)
            RaiseError();
        mysql_stmt_free_result(FStmt);
    }
    return affected;
}

void TBulkStatement::RaiseError()
{
    EDatabaseError error(FDisplayText, QString::fromUtf8(mysql_stmt_error(FStmt)), mysql_stmt_errno(FStmt),
                         QString::fromLatin1(mysql_stmt_sqlstate(FStmt)));
    if (error.IsConnectionLost()) {
        Close();
        FConnection->Disconnect();
    }
    throw error;
}
