#pragma once
// Where a row was read, as writers that store rows after their Write keep it for each held row.
// The place (" Sheet Orders") is one text shared by every row read there, so keeping a position
// costs no text of its own; the position text is made only for a row that fails.
#include <QString>

struct TRowPosition {
    QString Place;  // the text before the row number; the whole text when there is no row number
    qint64 Row = 0;
    bool HasRow = true;
    // The reader's row index ("On record index"), -1 when the writer was not told it.
    int RecordIndex = -1;

    // The reader's position text: Place + " Row " + the row number.
    QString Text() const { return HasRow ? Place + QStringLiteral(" Row ") + QString::number(Row) : Place; }
};
