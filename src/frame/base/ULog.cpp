#include "frame/base/ULog.h"
#include "frame/base/ULogFileGiveUp.h"

#include "frame/base/UDebugHelper.h"
#include "frame/base/UException.h"
#include "frame/base/UFormatSettings.h"

#include <QFile>
#include <QSet>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

struct TLoggerRegistry {
    std::mutex Lock;
    std::vector<std::pair<QString, std::unique_ptr<TLogger>>> Loggers;
};

// Created on first use and never freed: threads and other objects' destructors may still log while
// the process ends. The "Global" logger receives the debug memory log as it is created, so nothing
// logged to it is ever missed.
TLoggerRegistry &Registry()
{
    static TLoggerRegistry *registry = new TLoggerRegistry;
    return *registry;
}

std::mutex &LogFileLock()
{
    static std::mutex *lock = new std::mutex;
    return *lock;
}

struct TGivenUpLogFiles {
    std::mutex Lock;
    QSet<QString> Names;
};

TGivenUpLogFiles &GivenUpLogFiles()
{
    static TGivenUpLogFiles *files = new TGivenUpLogFiles;
    return *files;
}

}  // namespace

TLogger *TLog::GetLogger(const QString &name)
{
    TLoggerRegistry &registry = Registry();
    std::lock_guard lock(registry.Lock);
    for (const auto &[registeredName, logger] : registry.Loggers)
        if (registeredName.compare(name, Qt::CaseInsensitive) == 0) return logger.get();
    auto logger = std::make_unique<TLogger>();
    if (name.compare(QLatin1String("Global"), Qt::CaseInsensitive) == 0)
        logger->AddAppender(TDebugHelper::GetDebugLog());
    registry.Loggers.emplace_back(name, std::move(logger));
    return registry.Loggers.back().second.get();
}

QString FormatLogTimeStamp(const QDateTime &time)
{
    const QString separator(DefaultFormatSettings().TimeSeparator);
    const QTime t = time.time();
    return time.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + QStringLiteral("%1").arg(t.hour(), 2, 10, QLatin1Char('0')) + separator
        + QStringLiteral("%1").arg(t.minute(), 2, 10, QLatin1Char('0')) + separator
        + QStringLiteral("%1").arg(t.second(), 2, 10, QLatin1Char('0')) + separator
        + QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
}

void AppendLogLine(const QString &fileName, const QString &text)
{
    if (fileName.isEmpty()) return;
    std::lock_guard lock(LogFileLock());
    QFile file(fileName);
    // Unbuffered, so that a write the disk cannot take fails with the system's reason ("No space
    // left on device") rather than at a flush that has none.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw EInOutError(QStringLiteral("Cannot open log file \"%1\": %2").arg(fileName, file.errorString()));
    const QByteArray line = (QLatin1Char('[') + FormatLogTimeStamp(QDateTime::currentDateTime())
                             + QStringLiteral("] ") + text + QStringLiteral("\r\n"))
                                .toUtf8();
    // A write cut short is tried on from where it stopped: the next one says why it cannot go on.
    for (qint64 written = 0; written < line.size();) {
        const qint64 count = file.write(line.constData() + written, line.size() - written);
        if (count <= 0)
            throw EInOutError(QStringLiteral("Cannot write log file \"%1\": %2").arg(fileName, file.errorString()));
        written += count;
    }
}

void GiveUpLogFile(const QString &fileName)
{
    TGivenUpLogFiles &files = GivenUpLogFiles();
    std::lock_guard lock(files.Lock);
    files.Names.insert(fileName);
}

void TakeUpLogFile(const QString &fileName)
{
    TGivenUpLogFiles &files = GivenUpLogFiles();
    std::lock_guard lock(files.Lock);
    files.Names.remove(fileName);
}

bool IsLogFileGivenUp(const QString &fileName)
{
    TGivenUpLogFiles &files = GivenUpLogFiles();
    std::lock_guard lock(files.Lock);
    return files.Names.contains(fileName);
}
