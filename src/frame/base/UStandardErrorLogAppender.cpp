/*
 * Joins the text and its newline in one buffer, so both go out in a single fwrite call.
 */
#include "frame/base/UStandardErrorLogAppender.h"

#include <cstdio>

void TStandardErrorLogAppender::Append(const QString &text)
{
    WriteStandardErrorLine(text);
}

void WriteStandardErrorLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}
