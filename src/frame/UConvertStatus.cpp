/*
 * Keeps one item's counters and clock and passes each event to its handler, if one is set; Start
 * must run first, since elapsed time is counted from the tick it takes.
 */
#include "frame/UConvertStatus.h"

#include <QElapsedTimer>

double TConvertStatus::NowTicks()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void TConvertStatus::Start()
{
    ConvertedRows = 0;
    FailedRows = 0;
    HasWriteCounts = false;
    WriteCounts.Reset();
    MessageText.clear();
    LastError.clear();
    StartTick = NowTicks();
    if (OnStart)
        OnStart(*this);
}

void TConvertStatus::Finish()
{
    EndTick = NowTicks();
    if (OnEnd)
        OnEnd(*this);
}

void TConvertStatus::DoError()
{
    if (OnError)
        OnError(*this);
}

void TConvertStatus::DoMessage()
{
    if (OnMessage)
        OnMessage(*this);
}

void TConvertStatus::DoProgress()
{
    if (OnProgress)
        OnProgress(*this);
}

// With 100 rows announced, or -1, and 80 converted without failure, the total becomes 80; a single
// failed row leaves it as announced.
void TConvertStatus::FixTotal()
{
    if (ConvertedRows != TotalRows && FailedRows == 0)
        TotalRows = ConvertedRows;
}

double TConvertStatus::GetElapsedTicks() const
{
    return NowTicks() - StartTick;
}
