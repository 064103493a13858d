#pragma once
// The run counters of one item: totals, converted and failed rows, times, the last message and
// failure. Its five events drive every outputer and the on-screen progress.
#include "frame/UWriteCounts.h"
#include "frame/base/UObject.h"

#include <QString>
#include <functional>

class TConvertStatus : public TObject {
public:
    using TStatusEvent = std::function<void(TConvertStatus &)>;

    // Converted and failed rows to 0, message and last error emptied, clock started; OnStart.
    void Start();
    // Clock stopped; OnEnd.
    void Finish();
    void DoError();
    void DoMessage();
    void DoProgress();
    // When every row succeeded the total is what was converted, whatever the reader announced.
    void FixTotal();
    // Milliseconds since Start.
    double GetElapsedTicks() const;

    TStatusEvent OnStart;
    TStatusEvent OnEnd;
    TStatusEvent OnError;
    TStatusEvent OnMessage;
    TStatusEvent OnProgress;

    int TotalRows = 0;  // -1: unknown
    int ConvertedRows = 0;
    int FailedRows = 0;
    double StartTick = 0;
    double EndTick = 0;
    QString MessageText;
    // The message is for the run log only, not for standard error (a note, not a warning).
    bool MessageForLogOnly = false;
    QString LastError;
    // Set while the error event of a failure that concerns the whole item (not one row) runs.
    bool LastErrorConcernsItem = false;
    QString SourceDescription;
    QString DestDescription;
    // What the database writer says became of the item's rows; set when the item ends, absent for
    // writers that keep no such account (files).
    bool HasWriteCounts = false;
    TWriteCounts WriteCounts;

    // Milliseconds of a monotonic clock.
    static double NowTicks();
};
