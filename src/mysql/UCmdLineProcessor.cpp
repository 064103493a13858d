#include "mysql/UCmdLineProcessor.h"

#include "frame/base/UFileLogAppender.h"
#include "frame/base/ULog.h"

#include <QFile>
#include <cstdio>

TCmdLineProcessor::TCmdLineProcessor() = default;

TCmdLineProcessor::~TCmdLineProcessor()
{
    // Out of the logger before it goes, so no later line reaches a freed sink.
    if (FLogger && FLogFileAppender) FLogger->RemoveAppender(FLogFileAppender.get());
}

QString TCmdLineProcessor::ArgumentValue(const QString &name) const
{
    for (const QString &argument : FArguments) {
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0) continue;
        if (argument.left(equals).compare(name, Qt::CaseInsensitive) == 0) return argument.mid(equals + 1);
    }
    return QString();
}

bool TCmdLineProcessor::ParseArguments()
{
    if (FRawArguments.isEmpty()) return false;
    FArguments.clear();
    for (const QString &argument : FRawArguments) {
        const qsizetype equals = argument.indexOf(u'=');
        // The name keeps its blanks ("session =x" is not "session"); the value loses them.
        FArguments << (equals < 0 ? argument : argument.left(equals) + u'=' + argument.mid(equals + 1).trimmed());
    }
    FLogFileName = ArgumentValue(QStringLiteral("logfile"));
    if (!FLogFileName.isEmpty()) {
        QFile probe(FLogFileName);
        if (!probe.open(QIODevice::Append)) {
            std::fprintf(stderr, "Can not write the log file %s: %s\n", qPrintable(FLogFileName), qPrintable(probe.errorString()));
            Worsen(TCmdLineResult::clrFailed);
        }
    }
    FLogFileAppender = TFileLogAppender::NewFileAppender(FLogFileName);
    FLogFileAppender->SetInfoLevel();
    FLogger = TLog::GetCmdLineLogger();
    FLogger->AddAppender(FLogFileAppender.get());
    return true;
}

bool TCmdLineProcessor::Execute()
{
    if (!ParseArguments()) {
        Worsen(TCmdLineResult::clrFailed);
        return false;
    }
    try {
        if (Process()) return true;
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
    }
    Worsen(TCmdLineResult::clrFailed);
    return false;
}

void TCmdLineProcessor::LogInfo(const QString &text)
{
    TLog::GetCmdLineLogger()->Info(text);
}

void TCmdLineProcessor::LogError(const QString &text)
{
    TLog::GetCmdLineLogger()->Error(text);
}
