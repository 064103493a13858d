/*
 * Queues rows in memory and writes them to one table as multi-row INSERT statements. PutRow checks
 * and queues a row and calls Send once a full batch is waiting; Flush calls Send for the
 * remainder, so a caller has to end with Flush or the last rows stay in FPending. Send binds the
 * values to the text from BuildInsert and counts the rows after the statement has succeeded.
 */
#include "mysql/db/UUniLoader.h"

namespace {

// The server accepts at most this many parameter markers in one prepared statement.
constexpr int MaxParametersPerStatement = 65535;

QString QuoteColumn(const QString &name)
{
    if (name.contains(u'`')) return name;
    return u'`' + name + u'`';
}

}  // namespace

TUniLoader::TUniLoader(TUniConnection *connection) : FConnection(connection) {}

TUniLoader::~TUniLoader() = default;

void TUniLoader::SetColumns(const QStringList &names)
{
    FColumns = names;
    // The kept statement lists the old columns, so the next full batch has to build a new one.
    FFullBatch.reset();
}

int TUniLoader::EffectiveRowsPerStatement() const
{
    // The minimum of 1 avoids a division by zero while no columns are set. With 200 columns 65535
    // / 200 is 327, so the default 500 drops to 327; with 100 columns the limit is 655 and 500
    // stays.
    const int columns = qMax<int>(1, static_cast<int>(FColumns.size()));
    return qBound(1, FRowsPerStatement, MaxParametersPerStatement / columns);
}

QString TUniLoader::BuildInsert(int rows) const
{
    QStringList columns;
    for (const QString &name : FColumns) columns << QuoteColumn(name);
    QString sql = (FIgnore ? QStringLiteral("INSERT IGNORE INTO ") : QStringLiteral("INSERT INTO ")) + FTableName +
                  QStringLiteral(" (") + columns.join(u',') + QStringLiteral(") VALUES ");
    for (int r = 0; r < rows; ++r) {
        if (r > 0) sql += u',';
        sql += u'(';
        for (int c = 0; c < FColumns.size(); ++c) {
            if (c > 0) sql += u',';
            sql += QStringLiteral(":r%1c%2").arg(r).arg(c);
        }
        sql += u')';
    }
    return sql;
}

void TUniLoader::PutRow(const std::vector<QVariant> &values)
{
    if (static_cast<qsizetype>(values.size()) != FColumns.size())
        throw EDatabaseError(QString(), QStringLiteral("The row has %1 values for %2 columns of %3")
                                            .arg(values.size()).arg(FColumns.size()).arg(FTableName));
    FPending.push_back(values);
    if (static_cast<int>(FPending.size()) >= EffectiveRowsPerStatement()) Send(static_cast<int>(FPending.size()));
}

void TUniLoader::Flush()
{
    if (!FPending.empty()) Send(static_cast<int>(FPending.size()));
}

void TUniLoader::Send(int rows)
{
    // Full batches share one prepared statement; the last, shorter one gets its own.
    std::unique_ptr<TUniQuery> shortBatch;
    TUniQuery *query = nullptr;
    if (rows == EffectiveRowsPerStatement()) {
        if (!FFullBatch) {
            FFullBatch = std::make_unique<TUniQuery>(FConnection);
            FFullBatch->SetSQL(BuildInsert(rows));
        }
        // Changes nothing for the same connection; a new one drops the prepared handle but keeps
        // text and parameters.
        FFullBatch->SetConnection(FConnection);
        query = FFullBatch.get();
    } else {
        shortBatch = std::make_unique<TUniQuery>(FConnection);
        shortBatch->SetSQL(BuildInsert(rows));
        query = shortBatch.get();
    }
    std::vector<std::vector<QVariant>> batch;
    batch.swap(FPending);  // a failed batch is dropped, never sent twice
    TParams &params = query->Params();
    // Parameters follow the order of the markers, so index equals r * columns + c: with 3 columns,
    // :r1c2 is number 5.
    int index = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < FColumns.size(); ++c) params[index++].SetValue(batch[static_cast<size_t>(r)][static_cast<size_t>(c)]);
    query->Execute();
    FLoaded += rows;
}
