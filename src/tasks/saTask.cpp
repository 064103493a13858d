/*
 * Keeps scheduled tasks in memory as a name-sorted list of items and carries changes between them
 * and the task store. An item owns its definition and its trigger objects; a trigger holds an
 * older-style record and the index of its counterpart in the definition, and the two are kept in
 * step in part at once and in part on request. Loading goes from the store through LoadItem and
 * InitTriggers to ReadBound. Saving goes the other way: UpdateTriggers writes the records into the
 * definition, and Register hands that to the store. Register does not call UpdateTriggers, so
 * edits held in a record alone need that call first.
 */
#include "tasks/saTask.h"

#include "tasks/UCronSchedule.h"
#include "tasks/UPlatformSettings.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSysInfo>
#include <algorithm>

namespace {
QString TaskNotActivated(const QString &name)
{
    return QStringLiteral("Task \"%1\" is not activated.").arg(name);
}
const QString SchedulerNotRunning = QStringLiteral("Task Scheduler service is not running.");

// Translates to the number stored in a definition. The result -1 means no counterpart, and
// TTriggers::Add then refuses the type.
int KindOf(TTriggerType type)
{
    switch (type) {
    case ttOnce: return int(TTriggerKind::Time);
    case ttDaily: return int(TTriggerKind::Daily);
    case ttWeekly: return int(TTriggerKind::Weekly);
    case ttMonthlyDate: return int(TTriggerKind::Monthly);
    case ttMonthlyDow: return int(TTriggerKind::MonthlyDOW);
    case ttOnIdle: return int(TTriggerKind::Idle);
    case ttAtStartup: return int(TTriggerKind::Boot);
    case ttAtLogon: return int(TTriggerKind::Logon);
    case ttOnConnect: case ttOnDisconnect: case ttOnLock: case ttOnUnlock:
        return int(TTriggerKind::SessionStateChange);
    default: return -1;
    }
}

// The default also answers 8 for types that are no session change, so callers check the type
// first. AsString reads the same numbers back.
int StateChangeOf(TTriggerType type)
{
    switch (type) {
    case ttOnConnect: return 3;
    case ttOnDisconnect: return 4;
    case ttOnLock: return 7;
    default: return 8;
    }
}

// The user's long time format without a time-zone part: a trigger's time is wall-clock time.
QString LongTime(const QTime &time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // The removed zone letter can leave a space at the end, which trimmed() takes off: "HH:mm:ss
    // t" becomes "HH:mm:ss".
    format.remove(u't');
    return QLocale().toString(time, format.trimmed());
}

QString ShortDate(const QDate &date)
{
    return QLocale().toString(date, QLocale().dateFormat(QLocale::ShortFormat));
}

// A missing date is written as the zero day of the date-time scale, so boundaries always parse.
QString BoundaryDate(const QDate &date)
{
    return (date.isValid() ? date : QDate(1899, 12, 30)).toString(QStringLiteral("yyyy-MM-dd"));
}

// Turns the zeros that StoreDate writes for a missing date back into an invalid QDate, since month
// 0 and day 0 do not exist.
QDate RecordDate(quint16 year, quint16 month, quint16 day)
{
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

void SetFlag(quint32 &flags, quint32 flag, bool on)
{
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

// A date kept as year, month and day; all zero for no date.
void StoreDate(const QDate &date, quint16 &year, quint16 &month, quint16 &day)
{
    year = date.isValid() ? date.year() : 0;
    month = date.isValid() ? date.month() : 0;
    day = date.isValid() ? date.day() : 0;
}

// Case decides only between names that are otherwise equal, so "Backup" and "backup" are
// neighbours but still two names. Refresh sorts with this order and Lookup searches by it; both
// must use the same one.
int CompareNames(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded : QString::compare(a, b, Qt::CaseSensitive);
}
}

// ---------------------------------------------------------------- TTrigger

TTrigger::TTrigger(TTriggers *owner) : FTaskTriggers(owner) {}

// The link is an index because appending to the list may move its elements. For the same reason
// the returned pointer should be used at once and not kept across a change to the list. Null means
// the trigger was not linked, the task has no definition, or the list has become shorter than the
// index.
TTriggerDefinition *TTrigger::Bound() const
{
    if (FBound < 0)
        return nullptr;
    TTaskItem *item = FTaskTriggers->TaskItem();
    if (!item->HasDefinition() || FBound >= item->Definition().Triggers.size())
        return nullptr;
    return &item->Definition().Triggers[FBound];
}

QDateTime TTrigger::StartDateTime() const
{
    // The stored boundary takes precedence over the record. The record alone yields midnight of
    // its begin date, without its start hour and minute.
    if (const TTriggerDefinition *t = Bound(); t && !t->StartBoundary.isEmpty())
        return ISODateTimeToDateTime(t->StartBoundary);
    const QDate date = RecordDate(FTaskTrigger.wBeginYear, FTaskTrigger.wBeginMonth, FTaskTrigger.wBeginDay);
    return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
}

QDate TTrigger::BeginDate() const
{
    if (Bound())
        return StartDateTime().date();
    return RecordDate(FTaskTrigger.wBeginYear, FTaskTrigger.wBeginMonth, FTaskTrigger.wBeginDay);
}

// Rebuilds the whole stored boundary, time included, from the record. A new start time must
// therefore be in the record before this call to be part of it.
void TTrigger::SetBeginDate(const QDate &date)
{
    StoreDate(date, FTaskTrigger.wBeginYear, FTaskTrigger.wBeginMonth, FTaskTrigger.wBeginDay);
    if (TTriggerDefinition *t = Bound())
        t->StartBoundary = StartBoundaryText();
}

QDate TTrigger::EndDate() const
{
    return RecordDate(FTaskTrigger.wEndYear, FTaskTrigger.wEndMonth, FTaskTrigger.wEndDay);
}

// Changes the record alone. The stored end boundary follows in WriteBound, and there only when the
// end-date flag is set as well.
void TTrigger::SetEndDate(const QDate &date)
{
    StoreDate(date, FTaskTrigger.wEndYear, FTaskTrigger.wEndMonth, FTaskTrigger.wEndDay);
}

QTime TTrigger::StartTime() const
{
    const QTime time(FTaskTrigger.wStartHour, FTaskTrigger.wStartMinute);
    return time.isValid() ? time : QTime(0, 0);
}

// Does not touch the stored boundary; the next SetBeginDate or WriteBound carries the time over.
// An invalid time is kept as 00:00.
void TTrigger::SetStartTime(const QTime &time)
{
    FTaskTrigger.wStartHour = time.isValid() ? time.hour() : 0;
    FTaskTrigger.wStartMinute = time.isValid() ? time.minute() : 0;
}

// A linked trigger answers from the definition's ISO text, an unlinked one from the record. The
// setter writes both, so the answer stays the same whichever is read.
quint32 TTrigger::Duration() const
{
    if (const TTriggerDefinition *t = Bound())
        return quint32(ISODurationToMinutes(t->RepetitionDuration));
    return FTaskTrigger.MinutesDuration;
}

void TTrigger::SetDuration(quint32 minutes)
{
    FTaskTrigger.MinutesDuration = minutes;
    if (TTriggerDefinition *t = Bound())
        t->RepetitionDuration = MinutesToISODuration(minutes);
}

quint32 TTrigger::Interval() const
{
    if (const TTriggerDefinition *t = Bound())
        return quint32(ISODurationToMinutes(t->RepetitionInterval));
    return FTaskTrigger.MinutesInterval;
}

void TTrigger::SetInterval(quint32 minutes)
{
    FTaskTrigger.MinutesInterval = minutes;
    if (TTriggerDefinition *t = Bound())
        t->RepetitionInterval = MinutesToISODuration(minutes);
}

void TTrigger::SetEnabled(bool enabled)
{
    // The newer scheduler enables tasks, not triggers: the switch lands on the task's settings.
    if (Bound()) {
        FTaskTriggers->TaskItem()->Definition().Enabled = enabled;
        return;
    }
    SetFlag(FTaskTrigger.rgFlags, TASK_TRIGGER_FLAG_DISABLED, !enabled);
}

void TTrigger::SetHasEndDate(bool value)
{
    SetFlag(FTaskTrigger.rgFlags, TASK_TRIGGER_FLAG_HAS_END_DATE, value);
}

bool TTrigger::KillAtDurationEnd() const
{
    if (const TTriggerDefinition *t = Bound())
        return t->StopAtDurationEnd;
    return FTaskTrigger.rgFlags & TASK_TRIGGER_FLAG_KILL_AT_DURATION_END;
}

void TTrigger::SetKillAtDurationEnd(bool value)
{
    SetFlag(FTaskTrigger.rgFlags, TASK_TRIGGER_FLAG_KILL_AT_DURATION_END, value);
    if (TTriggerDefinition *t = Bound())
        t->StopAtDurationEnd = value;
}

// The mask keeps five bits, one for each week from the first to the last. Both stored fields are
// derived from the same value here, so they cannot disagree after this call.
void TTrigger::SetVistaMonthlyDOWWeeks(TVistaMDOWWeeks weeks)
{
    FVistaMDOWWeeks = weeks & 0x1F;
    if (TTriggerDefinition *t = Bound()) {
        t->RunOnLastWeekOfMonth = FVistaMDOWWeeks & tvmdowLast;
        t->WeeksOfMonth = FVistaMDOWWeeks;
    }
}

// Hour 7 and minute 5 end the text with "T07:05:00"; the padding to two digits is what the ISO
// form requires. Seconds are written as zero.
QString TTrigger::StartBoundaryText() const
{
    return QStringLiteral("%1T%2:%3:00")
        .arg(BoundaryDate(RecordDate(FTaskTrigger.wBeginYear, FTaskTrigger.wBeginMonth, FTaskTrigger.wBeginDay)))
        .arg(FTaskTrigger.wStartHour, 2, 10, QChar(u'0'))
        .arg(FTaskTrigger.wStartMinute, 2, 10, QChar(u'0'));
}

QString TTrigger::EndBoundaryText() const
{
    return BoundaryDate(EndDate()) + QStringLiteral("T00:00:00");
}

// Copies the stored trigger's values into the record.
void TTrigger::ReadBound()
{
    // Not checked for null: InitTriggers calls this right after giving the trigger an index inside
    // the list.
    TTriggerDefinition *t = Bound();
    auto &details = FTaskTrigger.Type;
    switch (TTriggerKind(t->Type)) {
    case TTriggerKind::Daily:
        details.Daily.DaysInterval = t->DaysInterval;
        break;
    case TTriggerKind::Weekly:
        details.Weekly.WeeksInterval = t->WeeksInterval;
        details.Weekly.rgfDaysOfTheWeek = t->DaysOfWeek;
        break;
    case TTriggerKind::Monthly:
        details.MonthlyDate.rgfDays = t->DaysOfMonth;
        details.MonthlyDate.rgfMonths = t->MonthsOfYear;
        break;
    case TTriggerKind::MonthlyDOW: {
        details.MonthlyDOW.rgfDaysOfTheWeek = t->DaysOfWeek;
        // The record has room for one week number while the definition has a bit for each week.
        // The highest bit goes into the record and the full mask into FVistaMDOWWeeks: a mask of
        // 5, first and third week, gives wWhichWeek 3 and keeps 5 beside it.
        const int weeks = t->WeeksOfMonth & 0x1F;
        if (weeks != 0) {
            int highest = 0;
            for (int bit = 0; bit < 5; ++bit) {
                if (weeks & (1 << bit))
                    highest = bit + 1;
            }
            details.MonthlyDOW.wWhichWeek = highest;
            FVistaMDOWWeeks = weeks;
        } else {
            // With no week bits the separate last-week switch decides, and week number 5 stands
            // for the last week, as it does in WriteBound.
            details.MonthlyDOW.wWhichWeek = t->RunOnLastWeekOfMonth ? 5 : 0;
        }
        if (t->RunOnLastWeekOfMonth)
            FVistaMDOWWeeks |= tvmdowLast;
        details.MonthlyDOW.rgfMonths = t->MonthsOfYear;
        break;
    }
    default:
        break;
    }
    // With an empty boundary the record's end date and flag stay as they are, which suits the
    // freshly made trigger InitTriggers passes in.
    if (!t->EndBoundary.isEmpty()) {
        SetEndDate(ISODateTimeToDateTime(t->EndBoundary).date());
        SetHasEndDate(true);
    }
    FTaskTrigger.MinutesDuration = quint32(ISODurationToMinutes(t->RepetitionDuration));
    FTaskTrigger.MinutesInterval = quint32(ISODurationToMinutes(t->RepetitionInterval));
    if (t->StopAtDurationEnd)
        FTaskTrigger.rgFlags |= TASK_TRIGGER_FLAG_KILL_AT_DURATION_END;
    FUserName = t->UserId;
    // Rewrites the start boundary in the one form this system writes (no seconds, no zone).
    SetBeginDate(StartDateTime().date());
}

// Writes the record's values into the stored trigger.
void TTrigger::WriteBound()
{
    // Needs a linked trigger; UpdateTriggers checks this before the call.
    TTriggerDefinition *t = Bound();
    TTaskDefinition &definition = FTaskTriggers->TaskItem()->Definition();
    const auto &details = FTaskTrigger.Type;
    const TTriggerType type = TriggerType();
    // InitTriggers uses ttUnknown for kinds it has no case for, such as event triggers. Returning
    // before the boundaries are written leaves their stored form as it was loaded.
    if (type == ttUnknown)
        return;
    switch (type) {
    case ttDaily:
        // An interval of zero would mean no step at all, so it is stored as 1; weekly triggers get
        // the same treatment.
        t->DaysInterval = details.Daily.DaysInterval == 0 ? 1 : details.Daily.DaysInterval;
        break;
    case ttWeekly:
        t->WeeksInterval = details.Weekly.WeeksInterval == 0 ? 1 : details.Weekly.WeeksInterval;
        t->DaysOfWeek = details.Weekly.rgfDaysOfTheWeek & 0x7F;
        break;
    case ttMonthlyDate:
        // The masks cut off bits that name nothing: 31 remain for days of the month, 12 for months
        // and 7 for weekdays.
        t->DaysOfMonth = details.MonthlyDate.rgfDays & 0x7FFFFFFFu;
        t->MonthsOfYear = details.MonthlyDate.rgfMonths & 0xFFF;
        break;
    case ttMonthlyDow:
        t->DaysOfWeek = details.MonthlyDOW.rgfDaysOfTheWeek & 0x7F;
        // The week mask takes precedence because wWhichWeek can name just one week; the single
        // number counts only while the mask is empty.
        if (FVistaMDOWWeeks != 0) {
            t->RunOnLastWeekOfMonth = FVistaMDOWWeeks & tvmdowLast;
            t->WeeksOfMonth = FVistaMDOWWeeks & 0x1F;
        } else {
            const int which = details.MonthlyDOW.wWhichWeek;
            // Week 3 becomes 1 << 2 = 4 and week 5 becomes 16. Week 6 would give 32, which the
            // mask reduces to 0, and week 0 gives no bit either.
            t->WeeksOfMonth = which >= 1 ? quint16(1u << (which - 1)) & 0x1F : 0;
            t->RunOnLastWeekOfMonth = which == 5;
        }
        t->MonthsOfYear = details.MonthlyDOW.rgfMonths & 0xFFF;
        break;
    case ttAtStartup: case ttAtLogon: case ttOnIdle:
    case ttOnConnect: case ttOnDisconnect: case ttOnLock: case ttOnUnlock:
        // This is a setting of the whole task, so one startup, logon, idle or session trigger
        // turns it on for the task's other triggers too.
        definition.StartWhenAvailable = true;
        // The comparison relies on the enum's order: the session types must stay at and after
        // ttOnConnect, with no other kind among them.
        if (type >= ttOnConnect)
            t->StateChange = StateChangeOf(type);
        // An empty name leaves the stored user in place instead of clearing it.
        if ((type == ttAtLogon || type >= ttOnConnect) && !FUserName.isEmpty())
            t->UserId = FUserName;
        break;
    default:
        break;
    }
    t->StartBoundary = StartBoundaryText();
    // Clearing the text is how a removed end date reaches the definition. Idle triggers get no end
    // boundary even when the flag is set.
    t->EndBoundary = HasEndDate() && type != ttOnIdle ? EndBoundaryText() : QString();
}

// Describes the stored trigger, not the record, so changes that wait in the record show up after
// WriteBound. An unlinked trigger has just its kind number to show.
QString TTrigger::AsString() const
{
    const TTriggerDefinition *t = Bound();
    if (!t)
        return QStringLiteral("Trigger %1").arg(KindOf(TriggerType()));
    const QDateTime start = t->StartBoundary.isEmpty() ? QDateTime() : ISODateTimeToDateTime(t->StartBoundary);
    const QString time = LongTime(start.isValid() ? start.time() : QTime(0, 0));
    // A missing start is shown as the same zero day that BoundaryDate writes.
    const QString date = start.isValid() ? ShortDate(start.date()) : ShortDate(QDate(1899, 12, 30));
    switch (TTriggerKind(t->Type)) {
    case TTriggerKind::Event: return QStringLiteral("At event");
    case TTriggerKind::Time: return QStringLiteral("At %1 on %2").arg(time, date);
    case TTriggerKind::Daily:
        return t->DaysInterval < 2 ? QStringLiteral("At %1 every day").arg(time)
                                   : QStringLiteral("At %1 every %2 days").arg(time).arg(t->DaysInterval);
    case TTriggerKind::Weekly:
        return t->WeeksInterval < 2
            ? QStringLiteral("At %1 every %2 of every week, starting %3").arg(time, DaysOfWeekToStr(t->DaysOfWeek), date)
            : QStringLiteral("At %1 every %2 of every %3 weeks, starting %4")
                  .arg(time, DaysOfWeekToStr(t->DaysOfWeek)).arg(t->WeeksInterval).arg(date);
    case TTriggerKind::Monthly: {
        QStringList days;
        for (int day = 1; day <= 31; ++day) {
            // Day 1 is bit 0, so a mask of 0x4001 lists "1, 15".
            if (t->DaysOfMonth & (1u << (day - 1)))
                days << QString::number(day);
        }
        return QStringLiteral("At %1 on day %2 of month %3, starting %4")
            .arg(time, days.join(QStringLiteral(", ")), MonthsToStr(t->MonthsOfYear), date);
    }
    case TTriggerKind::MonthlyDOW: {
        static const char *const words[] = {"First", "Second", "Third", "Fourth", "Last"};
        QStringList weeks;
        for (int bit = 0; bit < 5; ++bit) {
            if (t->WeeksOfMonth & (1 << bit))
                weeks << QLatin1String(words[bit]);
        }
        // The last week can be recorded as bit 4 or by the separate switch; checking the bit first
        // keeps "Last" from appearing twice.
        if (!(t->WeeksOfMonth & 0x10) && t->RunOnLastWeekOfMonth)
            weeks << QStringLiteral("Last");
        return QStringLiteral("Runs at %1 on the %2 %3 of month %4, starting %5")
            .arg(time, weeks.join(QStringLiteral(", ")), DaysOfWeekToStr(t->DaysOfWeek), MonthsToStr(t->MonthsOfYear), date);
    }
    case TTriggerKind::Idle: return QStringLiteral("When computer is idle");
    case TTriggerKind::Registration: return QStringLiteral("At task creation/modification");
    case TTriggerKind::Boot: return QStringLiteral("On system startup");
    case TTriggerKind::Logon: return QStringLiteral("At logon");
    case TTriggerKind::SessionStateChange:
        switch (t->StateChange) {
        case 3: return QStringLiteral("At connect to user session");
        case 4: return QStringLiteral("At disconnect from user session");
        case 7: return QStringLiteral("At session lock");
        default: return QStringLiteral("At session unlock");
        }
    default: return QStringLiteral("Trigger %1").arg(t->Type);
    }
}

QString TTrigger::PlatformNote() const
{
    const TTriggerDefinition *t = Bound();
    if (!t)
        return {};
    // The line is not written to a crontab here; Scheduled and Reason are all that is read from
    // it. An empty note means the trigger can be scheduled.
    const TCronLine line = CronLineOf(FTaskTriggers->TaskItem()->Definition(), FBound, QStringLiteral("true"));
    return line.Scheduled ? QString() : line.Reason;
}

// ---------------------------------------------------------------- TTriggers

TTrigger *TTriggers::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw ETriggerError(QStringLiteral("Trigger index out of bounds (%1)").arg(index));
    return FItems[size_t(index)].get();
}

// An unsupported type returns null before the definition is touched. Otherwise a stored trigger
// and its object are appended together, which keeps both lists parallel. The returned pointer
// belongs to the list and lasts until Clear or InitTriggers.
TTrigger *TTriggers::Add(TTriggerType type)
{
    const int kind = KindOf(type);
    if (kind < 0)
        return nullptr;
    TTaskDefinition &definition = FTaskItem->Definition();
    TTriggerDefinition stored;
    stored.Type = kind;
    if (kind == int(TTriggerKind::SessionStateChange))
        stored.StateChange = StateChangeOf(type);
    definition.Triggers.append(stored);
    auto trigger = std::make_unique<TTrigger>(this);
    // Taken after the append, so it is the new element's index: with two triggers already stored,
    // the third gets 2.
    trigger->FBound = int(definition.Triggers.size()) - 1;
    trigger->SetTriggerType(type);
    FItems.push_back(std::move(trigger));
    return FItems.back().get();
}

void TTriggers::Clear()
{
    if (FTaskItem->HasDefinition())
        FTaskItem->Definition().Triggers.clear();
    FItems.clear();
}

// Rebuilds the objects from the definition. Earlier TTrigger pointers become invalid, and record
// values not yet written with UpdateTriggers are lost.
void TTriggers::InitTriggers()
{
    FItems.clear();
    if (!FTaskItem->HasDefinition())
        return;
    const auto &stored = FTaskItem->Definition().Triggers;
    for (int i = 0; i < stored.size(); ++i) {
        auto trigger = std::make_unique<TTrigger>(this);
        trigger->FBound = i;
        const QString start = stored[i].StartBoundary;
        // The time must be in the record before ReadBound runs, because that ends by rebuilding
        // the stored boundary from the record and would otherwise replace the task's start time.
        trigger->SetStartTime(start.isEmpty() ? QTime(0, 0) : ISODateTimeToDateTime(start).time());
        TTriggerType type = ttUnknown;
        switch (TTriggerKind(stored[i].Type)) {
        case TTriggerKind::Time: type = ttOnce; break;
        case TTriggerKind::Daily: type = ttDaily; break;
        case TTriggerKind::Weekly: type = ttWeekly; break;
        case TTriggerKind::Monthly: type = ttMonthlyDate; break;
        case TTriggerKind::MonthlyDOW: type = ttMonthlyDow; break;
        case TTriggerKind::Idle: type = ttOnIdle; break;
        case TTriggerKind::Boot: type = ttAtStartup; break;
        case TTriggerKind::Logon: type = ttAtLogon; break;
        default: break;
        }
        trigger->SetTriggerType(type);
        trigger->ReadBound();
        FItems.push_back(std::move(trigger));
    }
}

void TTriggers::UpdateTriggers()
{
    for (auto &trigger : FItems) {
        // Tested first because WriteBound uses the stored trigger without checking for null.
        if (trigger->Bound())
            trigger->WriteBound();
    }
}

void TTriggers::GetTriggerStrings(QStringList &strings) const
{
    strings.clear();
    if (FItems.empty())
        strings << QStringLiteral("<Task not scheduled>");
    else if (FItems.size() == 1)
        strings << FItems.front()->AsString();
    else {
        // Numbers start at 1 and appear only when there are several triggers; a single one is
        // listed without a number.
        for (size_t i = 0; i < FItems.size(); ++i)
            strings << QStringLiteral("%1. %2").arg(i + 1).arg(FItems[i]->AsString());
    }
}

// ---------------------------------------------------------------- TTaskItem

TTaskItem::TTaskItem(TTaskScheduler *scheduler, QString internalName)
    : FTaskManager(scheduler), FTaskName(std::move(internalName)), FTriggers(std::make_unique<TTriggers>(this))
{
}

TTaskItem::~TTaskItem() = default;

void TTaskItem::NeedTask() const
{
    if (!FTaskDefinition)
        throw ETaskError(TaskNotActivated(Name()));
}

// Stricter than NeedTask: an item from CreateNewItem has a definition at once but counts as
// registered only after Register succeeds. Methods that consult the store's records start with
// this check.
void TTaskItem::NeedRegistered() const
{
    if (!FRegistered)
        throw ETaskError(TaskNotActivated(Name()));
}

// Gives write access even through a const item, since constness covers the owning pointer and not
// the definition it points to. Raises for a damaged item, which has no definition.
TTaskDefinition &TTaskItem::Definition() const
{
    NeedTask();
    return *FTaskDefinition;
}

// Counts from 1 because CurrentAction uses 0 for no action chosen. Index 0 therefore raises, as
// does one past the last action.
TActionDefinition &TTaskItem::Action(int index) const
{
    auto &actions = Definition().Actions;
    if (index < 1 || index > actions.size())
        throw ETaskError(QStringLiteral("Task \"%1\": there is no action %2.").arg(Name()).arg(index));
    return actions[index - 1];
}

// Makes an action for a task that has none and selects it. When actions exist the selection is
// left alone, so a CurrentAction of 0 still makes the following Action call raise.
void TTaskItem::EnsureAction()
{
    auto &actions = Definition().Actions;
    if (actions.isEmpty()) {
        actions.append(TActionDefinition{});
        CurrentAction = 1;
    }
}

QString TTaskItem::ApplicationName()
{
    const auto &actions = Definition().Actions;
    // Works on a copy, so asking for the name does not select an action. With nothing selected, a
    // single action is described directly and several get one common text.
    int index = CurrentAction;
    if (index == 0) {
        if (actions.isEmpty())
            return QStringLiteral("Empty");
        if (actions.size() > 1)
            return QStringLiteral("Multiple actions");
        index = 1;
    }
    const TActionDefinition &action = Action(index);
    switch (TActionKind(action.Type)) {
    case TActionKind::Exec: return action.Path;
    case TActionKind::ComHandler: return QStringLiteral("COM Object");
    case TActionKind::SendEmail: return QStringLiteral("Send e-mail");
    case TActionKind::ShowMessage: return QStringLiteral("Display message");
    }
    return {};
}

void TTaskItem::SetApplicationName(const QString &value)
{
    EnsureAction();
    Action(CurrentAction).Path = value;
}

QString TTaskItem::Parameters()
{
    // Unlike ApplicationName, this read moves the selection to the first action and leaves it
    // there. A task without actions raises in the next line.
    if (CurrentAction < 1)
        CurrentAction = 1;
    return Action(CurrentAction).Arguments;
}

void TTaskItem::SetParameters(const QString &value)
{
    EnsureAction();
    Action(CurrentAction).Arguments = value;
}

QString TTaskItem::WorkingDirectory()
{
    // Reading can change the definition: a task without actions gets an empty one, and
    // CurrentAction becomes 1.
    EnsureAction();
    return Action(CurrentAction).WorkingDirectory;
}

void TTaskItem::SetWorkingDirectory(const QString &value)
{
    EnsureAction();
    Action(CurrentAction).WorkingDirectory = value;
}

QString TTaskItem::Comment() const { return Definition().Description; }
void TTaskItem::SetComment(const QString &value) { Definition().Description = value; }
QString TTaskItem::Creator() const { return Definition().Author; }
void TTaskItem::SetCreator(const QString &value) { Definition().Author = value; }
QString TTaskItem::AccountName() const { return Definition().UserId; }

TTaskVistaFlags TTaskItem::VistaFlags() const
{
    const TTaskDefinition &d = Definition();
    // The position in this array is the bit number, and SetVistaFlags lists the same settings in
    // the same order. An entry moved in one of them must move in the other.
    const bool values[] = {d.AllowDemandStart, d.AllowHardTerminate, d.DisallowStartIfOnBatteries,
                           d.StopIfGoingOnBatteries, d.Enabled, d.Hidden, d.RunOnlyIfIdle, d.StopOnIdleEnd,
                           d.RestartOnIdle, d.RunOnlyIfNetworkAvailable, d.StartWhenAvailable, d.WakeToRun,
                           d.LogonType == LogonInteractiveToken};
    TTaskVistaFlags flags = 0;
    for (int bit = 0; bit <= tfvNeedLogon; ++bit) {
        if (values[bit])
            flags |= 1 << bit;
    }
    return flags;
}

void TTaskItem::SetVistaFlags(TTaskVistaFlags flags)
{
    TTaskDefinition &d = Definition();
    bool *settings[] = {&d.AllowDemandStart, &d.AllowHardTerminate, &d.DisallowStartIfOnBatteries,
                        &d.StopIfGoingOnBatteries, &d.Enabled, &d.Hidden, &d.RunOnlyIfIdle, &d.StopOnIdleEnd,
                        &d.RestartOnIdle, &d.RunOnlyIfNetworkAvailable, &d.StartWhenAvailable, &d.WakeToRun};
    // Stops before tfvNeedLogon, which has no bool of its own and is turned into a logon type
    // below.
    for (int bit = 0; bit < tfvNeedLogon; ++bit)
        *settings[bit] = flags & (1 << bit);
    // A task that needs no logon keeps the kind of account it has (password or system account).
    if (flags & VistaFlag(tfvNeedLogon))
        d.LogonType = LogonInteractiveToken;
    else if (d.LogonType == LogonInteractiveToken)
        d.LogonType = LogonPassword;
}

void TTaskItem::SetMaxRunTime(quint32 milliseconds)
{
    // All bits set is written as a zero duration instead of being converted. Other values are cut
    // down to whole minutes: 90000 milliseconds give 1 minute and 59999 give 0.
    Definition().ExecutionTimeLimit =
        milliseconds == 0xFFFFFFFFu ? QStringLiteral("PT0S") : MinutesToISODuration(milliseconds / 60000);
}

// The order of the tests decides which state is shown when several apply. Damage comes first
// because a damaged item has no definition and the registration check would raise; a disabled task
// is reported as such even during a run, and a current run hides any trouble with the triggers.
TTaskStatus TTaskItem::Status() const
{
    if (!FDamage.isEmpty())
        return tsDamaged;
    NeedRegistered();
    const TTaskDefinition &d = Definition();
    if (!d.Enabled)
        return ts2Disabled;
    const auto record = FTaskManager->Store().LastRun(Name());
    if (record && record->Running())
        return ts2Running;
    // Two questions are answered in one pass: whether any trigger can be scheduled, and whether
    // those that can are all timed. The second matters because a trigger that is not timed may
    // still start the task although no next time can be calculated.
    bool anyRuns = false, onlyTimed = true;
    for (int i = 0; i < d.Triggers.size(); ++i) {
        const TCronLine line = CronLineOf(d, i, QStringLiteral("true"));
        anyRuns = anyRuns || line.Scheduled;
        onlyTimed = onlyTimed && (!line.Scheduled || line.Plan.When == TCronPlan::Timed);
    }
    if (!d.Triggers.isEmpty() && !anyRuns)
        return tsNoValidTriggers;
    if (record && !record->Error.isEmpty())
        return tsCouldNotStart;
    // A task without triggers skips this test and the one for valid triggers; it is ready or has
    // not run.
    if (!d.Triggers.isEmpty() && onlyTimed && !NextRunTime().isValid())
        return tsNoMoreRuns;
    return record ? ts2Ready : tsHasNotRun;
}

int TTaskItem::ExitCode() const
{
    NeedRegistered();
    const auto record = FTaskManager->Store().LastRun(Name());
    // Zero also stands for a task with no recorded run; MostRecentRunTime is invalid in that case.
    return record ? record->ExitCode : 0;
}

QDateTime TTaskItem::MostRecentRunTime() const
{
    NeedRegistered();
    const auto record = FTaskManager->Store().LastRun(Name());
    return record ? record->Start : QDateTime();
}

// The earliest run of any trigger, from the same plans the crontab lines are written from.
QDateTime TTaskItem::NextRunTime() const
{
    NeedRegistered();
    const TTaskDefinition &d = Definition();
    if (!d.Enabled)
        return {};
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime next;
    for (int i = 0; i < d.Triggers.size(); ++i) {
        const TCronLine line = CronLineOf(d, i, QStringLiteral("true"));
        if (!line.Scheduled)
            continue;
        const QList<QDateTime> runs = NextRunTimes(line.Plan, now, 1);
        // Keeps the earliest candidate: if one trigger is due tomorrow at 09:00 and another today
        // at 18:00, today's wins. A plan with no run left gives an empty list and is passed over.
        if (!runs.isEmpty() && (!next.isValid() || runs.front() < next))
            next = runs.front();
    }
    return next;
}

QString TTaskItem::TriggerString() const
{
    if (FTriggers->Count() == 0)
        return QStringLiteral("Task not scheduled");
    if (FTriggers->Count() == 1)
        return FTriggers->Items(0)->AsString();
    return QStringLiteral("Multiple schedule times");
}

// Number 2 and any unknown number become tipIgnoreNew. The setter stores the enum's own number, so
// the enum values have to match these cases for a policy to be read back unchanged.
TTaskInstancesPolicy TTaskItem::TaskInstancesPolicy() const
{
    switch (Definition().MultipleInstances) {
    case 0: return tipParallel;
    case 1: return tipQueue;
    case 3: return tipStopExisting;
    default: return tipIgnoreNew;
    }
}

void TTaskItem::SetTaskInstancesPolicy(TTaskInstancesPolicy policy)
{
    Definition().MultipleInstances = int(policy);
}

int TTaskItem::ActionsCount() const
{
    return int(Definition().Actions.size());
}

// The mail and message fields read and write the current action whatever its kind, and do
// nothing before an action is chosen.
QString TTaskItem::CurrentActionText(QString TActionDefinition::*field) const
{
    // A pointer to member selects the string, so one check serves all the mail and message fields.
    // A selection past the last action still raises in Action.
    return CurrentAction > 0 ? Action(CurrentAction).*field : QString();
}

void TTaskItem::SetCurrentActionText(QString TActionDefinition::*field, const QString &value)
{
    if (CurrentAction > 0)
        Action(CurrentAction).*field = value;
}

QString TTaskItem::MailSendFrom() const { return CurrentActionText(&TActionDefinition::From); }
void TTaskItem::SetMailSendFrom(const QString &value) { SetCurrentActionText(&TActionDefinition::From, value); }
QString TTaskItem::MailContent() const { return CurrentActionText(&TActionDefinition::Body); }
void TTaskItem::SetMailContent(const QString &value) { SetCurrentActionText(&TActionDefinition::Body, value); }
QString TTaskItem::MailServer() const { return CurrentActionText(&TActionDefinition::Server); }
void TTaskItem::SetMailServer(const QString &value) { SetCurrentActionText(&TActionDefinition::Server, value); }
QString TTaskItem::MailSendTo() const { return CurrentActionText(&TActionDefinition::To); }
void TTaskItem::SetMailSendTo(const QString &value) { SetCurrentActionText(&TActionDefinition::To, value); }
QString TTaskItem::MailSubject() const { return CurrentActionText(&TActionDefinition::Subject); }
void TTaskItem::SetMailSubject(const QString &value) { SetCurrentActionText(&TActionDefinition::Subject, value); }
QString TTaskItem::MessTitle() const { return CurrentActionText(&TActionDefinition::Title); }
void TTaskItem::SetMessTitle(const QString &value) { SetCurrentActionText(&TActionDefinition::Title, value); }
QString TTaskItem::MessText() const { return CurrentActionText(&TActionDefinition::MessageBody); }
void TTaskItem::SetMessText(const QString &value) { SetCurrentActionText(&TActionDefinition::MessageBody, value); }

// Rebuilds the triggers from the definition in memory and does not read the store; ReadStored does
// that.
void TTaskItem::Activate()
{
    FTriggers->InitTriggers();
}

void TTaskItem::ReadStored()
{
    // A new item has no file to read yet. For a registered one the reload replaces the
    // definition's contents and rebuilds the triggers, so unsaved edits are dropped and TTrigger
    // pointers end.
    NeedRegistered();
    const auto stored = FTaskManager->Store().Load(Name());
    if (!stored)
        throw ETaskError(QStringLiteral("Task \"%1\" no longer exists.").arg(Name()));
    *FTaskDefinition = stored->Definition;
    FTriggers->InitTriggers();
}

bool TTaskItem::UnchangedSinceStored() const
{
    if (!FRegistered)
        return false;
    try {
        const auto stored = FTaskManager->Store().Load(Name());
        // Comparing the JSON text covers every field that is saved, the environment included. A
        // file that is gone or cannot be read counts as changed, so Register then treats the save
        // as a real one.
        return stored && stored->Definition.ToJson() == Definition().ToJson();
    } catch (const Exception &) {
        return false;
    }
}

void TTaskItem::Register()
{
    TRegisteredTask task;
    task.Name = Name();
    task.Definition = Definition();
    // A save that changes nothing keeps the environment the task was saved with, so it leaves the
    // task file as it was; a changed task takes this session's.
    if (!UnchangedSinceStored())
        task.Definition.Environment = SessionEnvironment();
    // The store gets a copy. If it raises, the item keeps its old environment and registration
    // state, because both are updated only afterwards.
    FTaskManager->Store().Register(task);
    // Without this the item would still hold the old environment, and the next save would look
    // like a change even if nothing had been edited.
    Definition().Environment = task.Definition.Environment;
    FRegistered = true;
}

void TTaskItem::Deactivate(bool saveChanges)
{
    if (saveChanges)
        Register();
}

// A run from the window goes through the same wrapper as a scheduled one, so it is recorded alike.
void TTaskItem::Run()
{
    NeedRegistered();
    if (!Definition().AllowDemandStart)
        throw ETaskRefused(QStringLiteral("Task \"%1\" may not be run on demand: \"Allow task to be run on demand\" is off in its settings.")
                             .arg(Name()));
    QString reason;
    // Called for the check and the reason alone; the command text is not used, since the wrapper
    // is what gets started.
    if (CronCommandOf(Definition(), reason).isEmpty())
        throw ETaskError(QStringLiteral("Task \"%1\" cannot run here: %2").arg(Name(), reason));
    const QString wrapper = FTaskManager->Store().WrapperOf(Name());
    // Must be tested beforehand: startDetached reports whether the shell started, and the shell
    // would start even if its script were missing.
    if (!QFile::exists(wrapper))
        throw ETaskError(QStringLiteral("Task \"%1\" could not be started: %2 is missing; save the task again.").arg(Name(), wrapper));
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {wrapper}))
        throw ETaskError(QStringLiteral("Task \"%1\" could not be started.").arg(Name()));
}

// cron runs every line as the user who owns the crontab; the account is kept for the forms, and a
// password is never written to the task store.
void TTaskItem::SetAccountInformation(const QString &accountName, const QString &password)
{
    SetAccount(accountName, password);
    Register();
}

// Three cases: a password gives a password logon, a name alone an interactive logon, and neither
// gives the system account. Only whether the password is empty matters; its text is not kept.
// FTaskSched2UserID keeps the name in the first case and is cleared in the others.
void TTaskItem::SetAccount(const QString &accountName, const QString &password)
{
    TTaskDefinition &d = Definition();
    d.UserId = accountName;
    FTaskSched2UserID = accountName;
    if (!password.isEmpty()) {
        d.LogonType = LogonPassword;
    } else if (!accountName.isEmpty()) {
        d.LogonType = LogonInteractiveToken;
        FTaskSched2UserID.clear();
    } else {
        d.UserId = QStringLiteral("System");
        d.LogonType = LogonServiceAccount;
        FTaskSched2UserID.clear();
    }
}

// Appends to both lists in step, so equal positions belong together; it does not clear them first.
// COM handlers are left out, so a position need not match the action's number.
void TTaskItem::GetTasksLists(QStringList &targets, QStringList &kinds) const
{
    NeedRegistered();
    for (const auto &action : Definition().Actions) {
        switch (TActionKind(action.Type)) {
        case TActionKind::Exec:
            kinds << QStringLiteral("Start a programm");
            targets << action.Path;
            break;
        case TActionKind::SendEmail:
            kinds << QStringLiteral("Send e-mail");
            targets << action.To + u' ' + action.Subject;
            break;
        case TActionKind::ShowMessage:
            kinds << QStringLiteral("Display message");
            targets << action.Title;
            break;
        default:
            break;
        }
    }
}

// Appends at the end and does not select the new action; its number is the new ActionsCount().
void TTaskItem::InsertAction(TActionKind type)
{
    TActionDefinition action;
    action.Type = int(type);
    Definition().Actions.append(action);
}

// An index outside the list is ignored. Later actions move down by one while CurrentAction keeps
// its number, so the caller must choose the action again.
void TTaskItem::RemoveAction(int index)
{
    auto &actions = Definition().Actions;
    if (index >= 1 && index <= actions.size())
        actions.removeAt(index - 1);
}

// The order of the six values is fixed and must match the indexes in SetTimeProperties, where the
// restart count is number 2.
void TTaskItem::GetTimeProperties(TTimeProperties &values) const
{
    const TTaskDefinition &d = Definition();
    values = {d.ExecutionTimeLimit, d.RestartInterval, QString::number(d.RestartCount),
              d.DeleteExpiredTaskAfter, d.IdleWaitTimeout, d.IdleDuration};
}

void TTaskItem::SetTimeProperties(const TTimeProperties &values)
{
    bool ok = false;
    // Parsed before any field is written, so a bad number leaves the whole definition unchanged. "
    // 3 " is accepted as 3; an empty text raises.
    const int restartCount = values[2].trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(values[2]));
    TTaskDefinition &d = Definition();
    d.ExecutionTimeLimit = values[0];
    d.RestartInterval = values[1];
    d.RestartCount = restartCount;
    d.DeleteExpiredTaskAfter = values[3];
    d.IdleWaitTimeout = values[4];
    d.IdleDuration = values[5];
}

QByteArray TTaskItem::GetBinaryData() const
{
    const QString &data = Definition().Data;
    // Copies the UTF-16 units as raw bytes, two for each unit, in the machine's byte order.
    return QByteArray(reinterpret_cast<const char *>(data.utf16()), data.size() * 2);
}

void TTaskItem::SetBinaryData(const QByteArray &data)
{
    // Two bytes make one unit, so 6 bytes give 3 units. The bytes need not be valid text, because
    // they are copied without conversion.
    Definition().Data = QString(reinterpret_cast<const QChar *>(data.constData()), data.size() / 2);
}

QStringList TTaskItem::PlatformNotes() const
{
    QStringList notes;
    for (int i = 0; i < FTriggers->Count(); ++i) {
        const QString note = FTriggers->Items(i)->PlatformNote();
        if (!note.isEmpty())
            notes << QStringLiteral("%1: %2").arg(FTriggers->Items(i)->AsString(), note);
    }
    // A damaged item has no triggers and no definition; without this test Definition() would raise
    // instead of giving an empty list.
    if (HasDefinition())
        notes << UnfollowedSettingNotes(Definition());
    return notes;
}

// ---------------------------------------------------------------- TTaskScheduler

TTaskScheduler::TTaskScheduler(const QString &storeFolder)
    : FStore(storeFolder), FVistaOrLater(IsWindowsVistaOrLater())
{
}

TTaskScheduler::~TTaskScheduler()
{
    // Destroys the items while the scheduler they point back to still has all its members.
    Clear();
}

void TTaskScheduler::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

bool TTaskScheduler::StartScheduler()
{
    return FStore.Usable();
}

void TTaskScheduler::Open()
{
    // Cleared first, so a failed attempt to reopen leaves the scheduler closed and later calls
    // stop at NeedConnection.
    FActive = false;
    if (!StartScheduler())
        throw ESchedulerError(SchedulerNotRunning);
    FActive = true;
}

void TTaskScheduler::Close()
{
    // The loaded items stay in the list; closing only blocks the calls that need a connection.
    FActive = false;
}

void TTaskScheduler::NeedConnection() const
{
    if (!FActive)
        throw ESchedulerError(SchedulerNotRunning);
}

void TTaskScheduler::Clear()
{
    while (!FItems.empty())
        FItems.pop_back();
}

TTaskItem *TTaskScheduler::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw ESchedulerError(QStringLiteral("Task index out of bounds (%1)").arg(index));
    return FItems[size_t(index)].get();
}

// Takes two names: one to find the file, the other to sort and look up the item. Null means there
// is no such task, while a damaged file gives an item with its damage text and no definition, so
// callers have to test for both.
std::unique_ptr<TTaskItem> TTaskScheduler::LoadItem(const QString &name, const QString &internalName)
{
    auto item = std::make_unique<TTaskItem>(this, internalName);
    try {
        auto stored = FStore.Load(name);
        if (!stored)
            return nullptr;
        item->FTaskDefinition = std::make_unique<TTaskDefinition>(stored->Definition);
        item->FRegistered = true;
        item->FTriggers->InitTriggers();
    } catch (const Exception &e) {
        // One damaged file is one row that can be deleted, not an empty list.
        item->FTaskDefinition.reset();
        // The failure may come from InitTriggers, after the definition and flag were already set,
        // so all of them are put back before the damage is noted.
        item->FRegistered = false;
        item->FTriggers = std::make_unique<TTriggers>(item.get());
        item->FDamage = e.Message();
    }
    return item;
}

void TTaskScheduler::Refresh()
{
    // Every TTaskItem pointer handed out earlier becomes invalid here. On a closed scheduler the
    // list is left empty and the next line raises.
    Clear();
    NeedConnection();
    for (const QString &name : FStore.Names()) {
        auto item = LoadItem(name, name);
        // A damaged item is not treated as hidden, since its setting cannot be known; it stays
        // visible and can be deleted.
        if (!item || (item->HasDefinition() && item->Definition().Hidden && !ShowHidden))
            continue;
        bool canAdd = true;
        // The handler sees the finished item before it is listed. If it clears canAdd the item is
        // destroyed at the end of this pass, so the handler must not keep the pointer.
        if (OnBeforeTaskAdded)
            OnBeforeTaskAdded(this, item.get(), canAdd);
        if (canAdd)
            FItems.push_back(std::move(item));
    }
    // Lookup's binary search depends on this order; the insertions made later keep it by using the
    // position Lookup returns.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
        return CompareNames(a->InternalName(), b->InternalName()) < 0;
    });
}

// Returns the item's position, or the place where the key belongs if it is missing. With A, C, E
// and key D, the middle C is smaller, so low becomes 2; E is greater, so high becomes 1, and the
// result is 2.
int TTaskScheduler::Lookup(const QString &key, bool &found) const
{
    found = false;
    int low = 0, high = Count() - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int order = CompareNames(FItems[size_t(middle)]->InternalName(), key);
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (order == 0) {
                found = true;
                // With high just set to middle - 1, this ends the loop and makes the match the
                // return value.
                low = middle;
            }
        }
    }
    return low;
}

TTaskItem *TTaskScheduler::ActivateTask(const QString &taskName)
{
    // With AutoRefresh on, pointers from earlier calls end here. This stands outside the try
    // block, so a closed scheduler raises, whereas failures below are reported as null.
    if (AutoRefresh)
        Refresh();
    const QString key = AddJobExtension(taskName);
    bool found = false;
    const int index = Lookup(key, found);
    if (found)
        return FItems[size_t(index)].get();
    try {
        NeedConnection();
        auto item = LoadItem(taskName, key);
        // A damaged task is refused when it is loaded here, but one already in the list is
        // returned above, so callers should look at Damage().
        if (!item || !item->Damage().isEmpty())
            return nullptr;
        FItems.insert(FItems.begin() + index, std::move(item));
        return FItems[size_t(index)].get();
    } catch (const Exception &) {
        return nullptr;
    }
}

TTaskItem *TTaskScheduler::CreateNewItem(const QString &taskName)
{
    if (AutoRefresh)
        Refresh();
    const QString key = AddJobExtension(taskName);
    bool found = false;
    const int index = Lookup(key, found);
    // Unless duplicates are an error, the existing item is returned with its present definition,
    // not an empty one.
    if (found) {
        if (Duplicate == tdError)
            throw ETaskError(QStringLiteral("Task with the name \"%1\" already exists.").arg(taskName));
        return FItems[size_t(index)].get();
    }
    NeedConnection();
    auto item = std::make_unique<TTaskItem>(this, key);
    // The definition starts with its defaults and exists in memory only; Register writes it to the
    // store. Until then a Refresh drops the item.
    item->FTaskDefinition = std::make_unique<TTaskDefinition>();
    FItems.insert(FItems.begin() + index, std::move(item));
    return FItems[size_t(index)].get();
}

void TTaskScheduler::DeleteTask(const QString &taskName)
{
    bool found = false;
    const int index = Lookup(taskName, found);
    // Pointers to the item end here, even if the store then raises. A task that is not in the list
    // is still deleted from the store.
    if (found)
        FItems.erase(FItems.begin() + index);
    NeedConnection();
    FStore.Delete(RemoveJobExtension(taskName));
}

QString TTaskScheduler::TargetComputer() const
{
    NeedConnection();
    return QSysInfo::machineHostName();
}

void TTaskScheduler::SetTargetComputer(const QString &computer)
{
    // An empty name and this computer's own name in any case are accepted. Anything else raises
    // before the stored target changes.
    if (!computer.isEmpty() && computer.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0)
        throw ESchedulerError(QStringLiteral("This platform's task scheduler serves only the local computer, not \"%1\".").arg(computer));
    FTargetPC = computer;
}
