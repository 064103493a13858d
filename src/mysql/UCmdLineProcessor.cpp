/*
 * Carries a command-line run from raw arguments to a result: Execute answers a help request, or
 * parses the arguments, attaches the log sinks, checks the argument names and then calls the
 * virtual Process. Parsing has to come before checking, because the check reads the parsed list
 * and reports through the appenders attached while parsing. Failures along the way are gathered in
 * one result through Worsen, and the destructor detaches the sinks from a logger this object does
 * not own.
 */
#include "mysql/UCmdLineProcessor.h"

#include "frame/base/UFileLogAppender.h"
#include "frame/base/ULog.h"
#include "frame/base/ULogEchoAppender.h"
#include "frame/base/UStandardErrorLogAppender.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

TCmdLineProcessor::TCmdLineProcessor() = default;

TCmdLineProcessor::~TCmdLineProcessor()
{
    // Out of the logger before it goes, so no later line reaches a freed sink.
    if (FLogger && FLogFileAppender) FLogger->RemoveAppender(FLogFileAppender.get());
    if (FLogger && FStandardErrorAppender) FLogger->RemoveAppender(FStandardErrorAppender.get());
    // The echo's callback uses both appenders through this object, so it goes while they still
    // exist.
    FGlobalEcho.reset();
}

bool TCmdLineProcessor::IsHelpArgument(const QString &argument)
{
    return argument == u"--help" || argument == u"-h";
}

QString TCmdLineProcessor::UsageText() const
{
    return QStringLiteral("Usage: rondelo name=value ...\n  logfile=FILE   file that receives the run's log lines");
}

// Cuts at the first equals sign, so "sql=a=b" yields "a=b". The first argument of a name wins over
// later duplicates, and a caller testing isEmpty cannot tell an empty value from an absent one.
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
        // Append mode keeps the lines of earlier runs. A file that cannot be opened marks the run
        // failed but does not stop it; the message goes straight to stderr because no appender is
        // attached yet.
        if (!probe.open(QIODevice::Append)) {
            std::fprintf(stderr, "Can not write the log file %s: %s\n", qPrintable(FLogFileName), qPrintable(probe.errorString()));
            Worsen(TCmdLineResult::clrFailed);
        }
    }
    FLogFileAppender = TFileLogAppender::NewFileAppender(FLogFileName);
    FLogFileAppender->SetInfoLevel();
    FLogger = TLog::GetCmdLineLogger();
    FLogger->AddAppender(FLogFileAppender.get());
    FStandardErrorAppender = std::make_unique<TStandardErrorLogAppender>();
    FStandardErrorAppender->SetErrorLevel();
    FLogger->AddAppender(FStandardErrorAppender.get());
    // What the readers skipped or mended and the writer's reconnects are logged by the parts
    // themselves; a user of the command line reads them where the run's own lines go.
    FGlobalEcho = std::make_unique<TGlobalLogEcho>([this](const QString &line) {
        FLogFileAppender->Append(line);
        FStandardErrorAppender->Append(line);
    });
    return true;
}

bool TCmdLineProcessor::CheckArguments()
{
    bool allKnown = true;
    // The loop goes on after a bad argument, so one call reports them all before the single usage
    // text.
    for (const QString &argument : FArguments) {
        const qsizetype equals = argument.indexOf(u'=');
        if (equals < 0) {
            LogError(QStringLiteral("Not a name=value argument: ") + argument);
            allKnown = false;
        } else if (!IsKnownArgumentName(argument.left(equals))) {
            LogError(QStringLiteral("Unknown argument: ") + argument.left(equals));
            allKnown = false;
        }
    }
    if (!allKnown) WriteStandardErrorLine(UsageText());
    return allKnown;
}

bool TCmdLineProcessor::Execute()
{
    // Looked for in the raw list, before any log is opened. The return is false though the result
    // stays success, so an exit code has to come from Result and not from this return value.
    if (std::any_of(FRawArguments.cbegin(), FRawArguments.cend(), IsHelpArgument)) {
        std::fprintf(stdout, "%s\n", UsageText().toLocal8Bit().constData());
        std::fflush(stdout);
        return false;
    }
    if (!ParseArguments() || !CheckArguments()) {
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
