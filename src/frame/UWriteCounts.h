#pragma once
// What became of the rows one item handed to a database writer, as the server confirmed it. The
// writer owns one of these; the record loop resets it when an item starts and copies it into the
// run counters when the item ends, so every run outputer can say what really reached the table.
#include <QString>
#include <QtGlobal>

struct TWriteCounts {
    qint64 Stored = 0;         // inserted, or matched by an update (also when it changed nothing)
    qint64 DuplicateKeys = 0;  // skipped by an append because their key is stored already
    qint64 NoRowMatched = 0;   // an update whose key matched no row
    qint64 Refused = 0;        // refused by the writer or the server: the bad-rows file has them
    // Of the refused, rows whose COMMIT lost its answer on a table where no key tells whether
    // they are stored: they may be.
    qint64 Uncertain = 0;
    // Given to the writer and neither stored nor refused: it still held them, unsent or
    // uncommitted, when the item ended by an error, and they were rolled back.
    qint64 NotStored = 0;

    void Reset() { *this = TWriteCounts(); }
    // "Stored a, duplicate keys skipped b, no row matched c, refused d", then ", uncertain e" and
    // ", not stored because the item ended f" when these are above 0
    QString Text() const;
};
