#include "frame/ULogConvertOutputer.h"

#include "frame/UConvertStatus.h"
#include "frame/base/UStringUtil.h"

void TLogConvertOutputer::OutputError()
{
    Output(GetStatus()->LastError);
}

void TLogConvertOutputer::OutputMessage()
{
    Output(GetStatus()->MessageText);
}

void TLogConvertOutputer::OutputEnd()
{
    const TConvertStatus &status = *GetStatus();
    QString summary = QString::number(status.ConvertedRows) + QStringLiteral(" records") +
                      QStringLiteral("    Elapsed: ") +
                      FormatElapsedMs(static_cast<qint64>(status.EndTick - status.StartTick));
    if (status.FailedRows > 0)
        summary += QStringLiteral(".  ") + QString::number(status.FailedRows) +
                   QStringLiteral(" rows can not convert.");
    if (!status.SourceDescription.isEmpty() && !status.DestDescription.isEmpty()) {
        Output(status.SourceDescription);
        Output(status.DestDescription);
    }
    Output(summary);
}
