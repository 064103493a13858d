#pragma once
// Small text helpers shared by every part of the program.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Empties the list, trims the text, then adds each piece before an occurrence of the delimiter and
// the rest as the last piece (an empty text gives one empty piece). The pieces are not trimmed.
void SplitText(const QString &text, const QString &delimiter, QStringList &list);
QStringList SplitText(const QString &text, const QString &delimiter);

// When the text starts with the quote and a closing quote follows: the text between them with each
// doubled quote made single (anything after the closing quote is dropped). A lone quote gives an
// empty text. Otherwise the text unchanged.
QString DequoteText(const QString &text, QChar quote);
// DequoteText, then a lone leading or lone trailing quote is dropped; two quotes alone give "".
QString UnquoteText(const QString &text, QChar quote);
// Non-overlapping occurrences, searched left to right; 0 for an empty sub text.
int CountSubText(const QString &sub, const QString &text);
// Two upper-case hexadecimal digits per byte, no separators.
QString BytesToHexText(const QByteArray &bytes);
// The text after / before the first occurrence of the mark; empty when the mark is absent.
QString TextAfter(const QString &text, const QString &mark);
QString TextBefore(const QString &text, const QString &mark);
QString TextBetween(const QString &text, const QString &startMark, const QString &endMark);
QString PadLeftText(const QString &text, int width, QChar fill);
// Every CR and every LF becomes a blank.
QString LineBreaksToBlanks(const QString &text);
QString RightText(const QString &text, int n);
QString DropRightText(const QString &text, int n);
QString RemoveTrailingChar(const QString &text, QChar c);
// Every character is 0-9 or A-F (upper case) and at least one is a letter.
bool IsHexText(const QString &text);

// "hh:mm:ss" of the time rounded to whole seconds (59,600 ms is "00:01:00", never "00:00:60").
QString FormatElapsedMs(qint64 milliseconds);
// elapsed / (done / total) - elapsed; 0 when done or total is 0.
qint64 EstimateRemainingMs(qint64 done, qint64 total, qint64 elapsedMs);
// When the text holds "#": "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#", "#ss#" (any letter case)
// become the year, month, day, hour (24-hour), minute and second of one reading of the clock.
QString ReplaceDateTimeTags(const QString &text);
QString ReplaceDateTimeTags(const QString &text, const QDateTime &now);
