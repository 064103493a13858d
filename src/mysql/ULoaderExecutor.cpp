#include "mysql/ULoaderExecutor.h"

#include <algorithm>

#include "frame/UTableStruct.h"
#include "frame/base/UException.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogger.h"
#include "mysql/UDBHelper.h"
#include "mysql/USqlCreator.h"
#include "mysql/db/UDatabaseError.h"
#include "mysql/db/USqlLexer.h"
#include "mysql/db/UUniConnection.h"

#include <mysqld_error.h>

namespace {

// The server's refusals of LOCAL INFILE (disabled on the server, or for this client).
bool IsLocalDataRefusal(const EDatabaseError &error)
{
    return error.ErrorCode() == ER_NOT_ALLOWED_COMMAND || error.ErrorCode() == 4166 /* local infile disabled */ ||
           error.ErrorCode() == 3948 /* MySQL: loading local data is disabled */;
}

}  // namespace

void TLoaderExecutor::Prepare()
{
    TValuesArrayExecutor::Prepare();
    FLoads = 0;
    FTakenBackInARow = 0;
    FStraightDateLoads = 0;
    FLoadsStopped = !WantsLoads();
    FTargets.clear();
    FDateCandidates.clear();
    FStraight.assign(size_t(FFieldCount), 0);
    FBatchStraight = FStraight;
    if (!FLoadsStopped)
        PrepareTargets();
    FLoadSql = FLoadsStopped ? QString() : BuildLoadSql(FStraight);
    FBatchLoadSql = FLoadSql;
}

int TLoaderExecutor::MaxRowsPerBatch(int rowsPerStatement) const
{
    if (!WantsLoads() || !LoadsWholeBatches())
        return rowsPerStatement;
    return qMax(rowsPerStatement, MaxRowsPerLoad(FFieldCount));
}

// Once loads have stopped, the batch being filled goes as one INSERT statement again.
bool TLoaderExecutor::BatchSpansStatements() const
{
    return !FLoadsStopped.load(std::memory_order_relaxed) && RowsPerBatch() > RowsPerStatement();
}

QString TLoaderExecutor::LoadTable() const
{
    return SqlCreator->GetQualifiedTableName();
}

// Fields whose value expression is the bare parameter are loaded straight into their column; the
// others (dates through their format) are read into a variable and set through the expression.
void TLoaderExecutor::PrepareTargets()
{
    FLoadHead = QStringLiteral("load data local infile '%1' %2into table %3 character set utf8mb4 %4")
                    .arg(QLatin1String(kDataName), LoadReplaces() ? QStringLiteral("replace ") : QString(),
                         LoadTable(), TLoadDataBuffer::FormatClause());
    const TDBHelper &helper = SqlCreator->DBHelper();
    FTargets.assign(size_t(FFieldCount), TLoadTarget());
    for (int i = 0; i < FFieldCount; ++i) {
        TLoadTarget &target = FTargets[size_t(i)];
        target.Column = helper.QuoteName(FieldNames.value(i));
        const QString expr = SqlCreator->GetValueExpr(i);
        if (expr == QLatin1Char(':') + SqlCreator->GetParamName(i)) {
            target.Target = target.Column;
            continue;
        }
        const QString variable = QStringLiteral("@v%1").arg(i);
        const TParsedStatement parsed = ParseNamedParams(expr);
        // A date field's expression may read its parameter more than once (TSqlCreator::MarkedDateExpr).
        const QString param = SqlCreator->GetParamName(i);
        const bool oneParam = !parsed.ParamNames.empty() &&
                              std::all_of(parsed.ParamNames.cbegin(), parsed.ParamNames.cend(), [&](const QString &name) {
                                  return name.compare(param, Qt::CaseInsensitive) == 0;
                              });
        if (!oneParam || size_t(parsed.Text.count(QLatin1Char('?'))) != parsed.ParamNames.size())
            throw Exception(QStringLiteral("TLoaderExecutor.Prepare: the value expression of %1 cannot be loaded:\r\n%2")
                                .arg(FieldNames.value(i), expr));
        QString assigned = parsed.Text;
        assigned.replace(QLatin1Char('?'), variable);
        target.Target = variable;
        target.Assignment = target.Column + QLatin1Char('=') + assigned;
    }
    if (MayLoadDatesStraight())
        FindStraightDateFields();
}

void TLoaderExecutor::FindStraightDateFields()
{
    FDateCandidates.clear();
    for (int i = 0; i < FFieldCount; ++i) {
        const std::optional<TPlainDateKind> kind = PlainDateKindOf(i, SqlCreator->GetValueExpr(i));
        if (!kind)
            continue;
        // The column's type as the server reported it for this run: exactly a DATE or a DATETIME
        // without fractions; not a timestamp, which the session's time zone converts.
        const QString columnType = SqlCreator->GetDBFieldType(i);
        if (columnType == (*kind == TPlainDateKind::pdDate ? QLatin1String("date") : QLatin1String("datetime"))) {
            FTargets[size_t(i)].StraightKind = kind;
            FDateCandidates.push_back(i);
        }
    }
}

// The expression is exactly the str_to_date of one of the two forms a column reads itself.
std::optional<TPlainDateKind> TLoaderExecutor::PlainDateKindOf(int index, const QString &expr) const
{
    const TDBHelper &helper = SqlCreator->DBHelper();
    if (!helper.HasStringToDate())
        return std::nullopt;
    const QString head = helper.GetStringToDateFunction(SqlCreator->GetFieldType(index)) + QLatin1Char('(') +
                         QLatin1Char(':') + SqlCreator->GetParamName(index) + QLatin1Char(',');
    if (expr == head + helper.QuoteLiteral(QStringLiteral("%Y-%m-%d")) + QLatin1Char(')'))
        return TPlainDateKind::pdDate;
    if (expr == head + helper.QuoteLiteral(QStringLiteral("%Y-%m-%d %H:%i:%s")) + QLatin1Char(')'))
        return TPlainDateKind::pdDateTime;
    return std::nullopt;
}

QString TLoaderExecutor::BuildLoadSql(const std::vector<char> &straight) const
{
    QStringList targets;
    QStringList assignments;
    for (int i = 0; i < FFieldCount; ++i) {
        const TLoadTarget &target = FTargets[size_t(i)];
        const bool direct = target.Assignment.isEmpty() || straight[size_t(i)];
        targets << (direct ? target.Column : target.Target);
        if (!direct)
            assignments << target.Assignment;
    }
    QString sql = FLoadHead + QStringLiteral(" (") + targets.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!assignments.isEmpty())
        sql += QStringLiteral(" set ") + assignments.join(QLatin1Char(','));
    return sql;
}

void TLoaderExecutor::AppendRowToBuffer(int slot)
{
    const size_t base = size_t(slot) * size_t(FFieldCount);
    for (int field = 0; field < FFieldCount; ++field) {
        const TBoundValue &value = FCells[base + size_t(field)];
        switch (value.Kind) {
        case TBoundValue::bvNull:
            FBuffer.AppendNull();
            break;
        case TBoundValue::bvInteger:
            FBuffer.AppendInteger(value.Integer);
            break;
        case TBoundValue::bvUnsigned:
            FBuffer.AppendUnsigned(static_cast<quint64>(value.Integer));
            break;
        case TBoundValue::bvText:
        case TBoundValue::bvBytes:
            FBuffer.AppendBytes(value.Bytes());
            break;
        }
    }
    FBuffer.EndRow();
}

std::optional<qint64> TLoaderExecutor::TryLoad(int first, int rows)
{
    return LoadRows(rows, [first](int i) { return first + i; });
}

std::optional<qint64> TLoaderExecutor::TryLoadSlots(const std::vector<int> &rowSlots)
{
    return LoadRows(int(rowSlots.size()), [&rowSlots](int i) { return rowSlots[size_t(i)]; });
}

// A date field goes through str_to_date unless every value the batch holds of it is NULL or a
// plain text, which its column reads as str_to_date does (see UPlainDateText.h): the server then
// spares the function and the variable for every row.
template <class TSlotOf>
bool TLoaderExecutor::MarkStraightDates(int rows, TSlotOf slotOf)
{
    bool any = false;
    for (const int field : FDateCandidates) {
        const TPlainDateKind kind = *FTargets[size_t(field)].StraightKind;
        bool plain = true;
        for (int i = 0; i < rows && plain; ++i) {
            const TBoundValue &value = FCells[size_t(slotOf(i)) * size_t(FFieldCount) + size_t(field)];
            plain = value.Kind == TBoundValue::bvNull ||
                    (value.Kind == TBoundValue::bvText && IsPlainDateText(value.Bytes(), kind));
        }
        FStraight[size_t(field)] = plain ? 1 : 0;
        any = any || plain;
    }
    return any;
}

// The rows are written out a piece at a time while the server reads the ones before, so the
// server starts on a batch at once instead of after all its rows are written out.
template <class TSlotOf>
std::optional<qint64> TLoaderExecutor::LoadRows(int rows, TSlotOf slotOf)
{
    const bool straight = MarkStraightDates(rows, slotOf);
    if (FStraight != FBatchStraight) {
        FBatchLoadSql = BuildLoadSql(FStraight);
        FBatchStraight = FStraight;
    }
    int next = 0;
    const std::optional<qint64> loaded = LoadBuffer(FBatchLoadSql, rows, [&]() {
        FBuffer.Clear();
        while (next < rows && FBuffer.Size() < kPieceBytes)
            AppendRowToBuffer(slotOf(next++));
        return FBuffer.Data();
    });
    if (loaded && straight)
        ++FStraightDateLoads;
    return loaded;
}

std::optional<qint64> TLoaderExecutor::LoadBuffer(const QString &sql, int rows,
                                                  const TUniConnection::TPieceSource &nextPiece)
{
    unsigned warnings = 0;
    qint64 loaded = 0;
    try {
        loaded = Connection()->LoadLocalData(sql, QLatin1String(kDataName), nextPiece, &warnings);
    } catch (const EDatabaseError &error) {
        // A conflict or a lost connection took the transaction with it: the batch is sent again.
        if (IsRolledBackByServer(error))
            throw;
        if (IsLocalDataRefusal(error)) {
            FLoadsStopped = true;
            TLog::GetGlobalLogger()->Warn(QStringLiteral("TLoaderExecutor: the server does not take local data, the "
                                                         "rows go as INSERT statements: ") +
                                          error.ServerMessage());
        }
        // Any other refusal of the load (a trigger's, say) is the INSERT's to find row by row.
        return std::nullopt;
    }
    // A warning may be a value cut or zeroed, or a duplicate key skipped, where the INSERT
    // refuses the row or counts it as a skipped duplicate: none of that is kept. A load that
    // replaces counts a replaced row twice (taken out and put in) unless it was the same already,
    // and skips no row without a warning.
    if (warnings > 0 || (LoadReplaces() ? loaded < rows : loaded != rows))
        return std::nullopt;
    ++FLoads;
    FTakenBackInARow = 0;
    return LoadReplaces() ? qint64(rows) : loaded;
}

void TLoaderExecutor::TakeBackLoad()
{
    // Rows that keep giving warnings (decimals rounded, say) would pay for every batch twice.
    if (++FTakenBackInARow >= kTakenBackBeforeStop)
        FLoadsStopped = true;
    // What the load stored is taken back; the batch's transaction goes on without it.
    TUniConnection *connection = Connection();
    connection->Rollback();
    connection->StartTransaction();
}

qint64 TLoaderExecutor::ExecuteBatch(int first, int rows)
{
    if (!FLoadsStopped) {
        if (const std::optional<qint64> loaded = TryLoad(first, rows))
            return *loaded;
        TakeBackLoad();  // the batch's transaction goes on with the INSERT
    }
    return TValuesArrayExecutor::ExecuteBatch(first, rows);
}
