#include "frame/base/UMemoryLogAppender.h"

#include "frame/base/ULog.h"

#include <QRegularExpression>

void TMemoryLogAppender::Append(const QString &text)
{
    const QString line = FormatLogTimeStamp(QDateTime::currentDateTime()) + QLatin1Char('\t') + text;
    std::lock_guard lock(FLock);
    FLines.append(line);
    TrimToMaxChars();
}

QString TMemoryLogAppender::GetText() const
{
    std::lock_guard lock(FLock);
    return TextLocked();
}

void TMemoryLogAppender::Clear()
{
    std::lock_guard lock(FLock);
    FLines.clear();
}

int TMemoryLogAppender::LineCount() const
{
    std::lock_guard lock(FLock);
    return int(FLines.size());
}

QString TMemoryLogAppender::TextLocked() const
{
    QString text;
    qsizetype length = 0;
    for (const QString &line : FLines) length += line.size() + 2;
    text.reserve(length);
    for (const QString &line : FLines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

// The whole text is built only once every 1,001 appends, so a busy log costs little; between checks
// it may grow beyond MaxChars.
void TMemoryLogAppender::TrimToMaxChars()
{
    if (MaxChars <= 0) return;
    if (LinesSinceCheck < AppendsBetweenChecks) {
        ++LinesSinceCheck;
        return;
    }
    LinesSinceCheck = 0;
    const QString text = TextLocked();
    if (text.size() <= MaxChars) return;
    const QString cut = QStringLiteral("......") + text.right(qMax(0, MaxChars - CutMarkLength));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    FLines = cut.split(lineBreak);
    // A text ending in a line break has no further line after it.
    if (!FLines.isEmpty() && FLines.constLast().isEmpty()) FLines.removeLast();
}
