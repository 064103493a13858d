#pragma once
// Strategy "loader": the rows of "Append" and "Replace" go to the server as LOAD DATA LOCAL
// INFILE statements whose data is served from memory (no file is written), one batch in its own
// transaction while the next batch is converted. A load costs the server about half the work of
// the same rows as a prepared multi-row INSERT, and it stores exactly what that INSERT stores:
// the server reads local data leniently - a value it cannot take, a NULL for a NOT NULL column or
// a duplicate key becomes a warning instead of an error - so a load with any warning, or that
// stored fewer rows than it was given, is rolled back and the same rows go as the multi-row
// INSERT of "values_array", with its duplicate-key skipping and its row-by-row replay of a
// refused statement. Every row therefore ends as "values_array" would leave it, with the same
// failures and counts. A load is not bound by the markers and packet of one statement, so its
// batch holds several statements' rows: fewer batches, each with its commit and the pause between
// them. A batch taken back goes as several INSERT statements in its one transaction, and a refused
// one rolls the whole batch back, whose rows then go one at a time as a refused statement's do.
// Where the server refuses local data, or loads keep being taken back, the later batches go as that
// INSERT straight away, one statement each. On a table without transactions every row is a
// statement of its own, as there. A date field read through str_to_date goes straight into its
// DATE or DATETIME column in a batch whose every value of it is NULL or a plain text the column
// reads alike (UPlainDateText.h): the server spares the function and a variable on every row.
#include "mysql/UPlainDateText.h"
#include "mysql/UValuesArrayExecutor.h"
#include "mysql/db/ULoadDataBuffer.h"
#include "mysql/db/UUniConnection.h"

#include <atomic>
#include <optional>
#include <vector>

class TLoaderExecutor : public TValuesArrayExecutor {
public:
    // The name the statement asks for; the connection answers it from memory.
    static constexpr const char *kDataName = "rondelo-rows.tsv";
    // After this many batches in a row whose load was taken back, the run's later batches go
    // straight as the INSERT: its rows are of a kind the loads keep warning about.
    static constexpr int kTakenBackBeforeStop = 3;
    // The most values and rows of one loaded batch. Past about this many the server's time per
    // row no longer falls, while a batch taken back costs more to replay and memory grows.
    static constexpr int kMaxValuesPerLoad = 200000;
    static constexpr int kMaxRowsPerLoad = 20000;
    // The most rows of one loaded batch of `fieldCount` fields (a batch never holds fewer than
    // one statement's).
    static constexpr int MaxRowsPerLoad(int fieldCount)
    {
        return qMin(kMaxRowsPerLoad, kMaxValuesPerLoad / qMax(1, fieldCount));
    }

    void Prepare() override;

    const QString &LoadSql() const { return FLoadSql; }
    // Batches stored by a load (not taken back and sent as INSERTs).
    int Loads() const { return FLoads; }
    // Of those, the batches whose load put some date field's texts straight into its column.
    int StraightDateLoads() const { return FStraightDateLoads; }

protected:
    qint64 ExecuteBatch(int first, int rows) override;
    // Whether the run's rows may go as loads at all: a strategy derived from this one may load
    // the rows of some tables only. Asked once, by Prepare.
    virtual bool WantsLoads() const { return true; }
    // The load replaces a stored row of the same key ("replace into") instead of skipping it.
    virtual bool LoadReplaces() const { return false; }
    // The table the rows are loaded into, quoted and qualified.
    virtual QString LoadTable() const;
    // Whether a batch holds as many rows as a load takes, rather than one statement's: a strategy
    // whose batch is more than the load keeps the statement's.
    virtual bool LoadsWholeBatches() const { return true; }
    // Whether a batch whose date texts the column reads alike may load them straight into their
    // columns, which the columns of LoadTable must then be.
    virtual bool MayLoadDatesStraight() const { return true; }
    int MaxRowsPerBatch(int rowsPerStatement) const override;
    bool BatchSpansStatements() const override;
    bool LoadsStopped() const { return FLoadsStopped; }
    // Loads the rows; the rows stored when the load stored them all cleanly, nothing when they
    // must go as the INSERT instead (the load is then still to be rolled back).
    std::optional<qint64> TryLoad(int first, int rows);
    // Loads the rows in `rowSlots` inside the open transaction, as TryLoad does.
    std::optional<qint64> TryLoadSlots(const std::vector<int> &rowSlots);
    // A load that must be taken back: its transaction is rolled back and a new one started, and
    // after kTakenBackBeforeStop of them in a row the run loads no more.
    void TakeBackLoad();

private:
    // What the load statement does with one field's value.
    struct TLoadTarget {
        QString Target;      // the column, or the variable the expression reads
        QString Assignment;  // "`column`=expression(@v)"; empty for a value loaded straight
        QString Column;      // the quoted column
        // For a date field: its texts that are plain of this kind may go straight into the column.
        std::optional<TPlainDateKind> StraightKind;
    };

    void PrepareTargets();
    // Marks the date fields whose plain texts may go straight into their columns.
    void FindStraightDateFields();
    // The kind of plain date texts whose form field `index`'s expression reads, if any.
    std::optional<TPlainDateKind> PlainDateKindOf(int index, const QString &expr) const;
    // The statement, with the fields marked in `straight` loaded straight into their columns; it
    // reads only what Prepare made, so a batch's thread may build it.
    QString BuildLoadSql(const std::vector<char> &straight) const;
    // Marks in FStraight the date fields whose every value in the rows is NULL or a plain text.
    template <class TSlotOf>
    bool MarkStraightDates(int rows, TSlotOf slotOf);
    void AppendRowToBuffer(int slot);
    // Loads `rows` rows, the i-th from slot slotOf(i).
    template <class TSlotOf>
    std::optional<qint64> LoadRows(int rows, TSlotOf slotOf);
    std::optional<qint64> LoadBuffer(const QString &sql, int rows, const TUniConnection::TPieceSource &nextPiece);
    // A piece of the rows written out for the server: small enough that the server starts at once
    // and that the piece stays in the cache, big enough that the next one is asked for seldom.
    static constexpr qsizetype kPieceBytes = 256 * 1024;

    QString FLoadSql;
    QString FLoadHead;  // the statement up to its list of targets
    std::vector<TLoadTarget> FTargets;
    std::vector<int> FDateCandidates;  // fields with a StraightKind
    // Used by the batch's thread only: the fields the batch loads straight, and the statement of
    // the last batch with the fields it loaded straight, kept for the batches that follow.
    std::vector<char> FStraight;
    std::vector<char> FBatchStraight;
    QString FBatchLoadSql;
    int FStraightDateLoads = 0;
    // Used by the batch's thread only; a batch starts when the one before it has finished.
    TLoadDataBuffer FBuffer;
    int FTakenBackInARow = 0;
    // No more loads in this run: the server refuses local data, or loads kept being taken back.
    // Set by the batch's thread; the main thread reads it to size the batch it fills.
    std::atomic<bool> FLoadsStopped = false;
    int FLoads = 0;
};
