/*
 * Routes rows that a writer could not store to the sink set for the run, and supplies the writer's
 * description and field count.
 */
#include "frame/UDataWriter.h"

#include "frame/base/URttiUtil.h"
#include "frame/base/ULog.h"

QString TDataWriter::Describe()
{
    return QStringLiteral("DataWriter class ") + TRttiUtil::RealClassName(*this) + QStringLiteral("\r\n") +
           QStringLiteral(" Desc: ") + GetDescription();
}

int TDataWriter::GetFieldCount()
{
    return GetFieldNames().size();
}

void TDataWriter::RejectRow(const TRejectedRow &row)
{
    // The sink takes over reporting completely; the log is used only when none is set.
    if (FRejectedRowSink) {
        FRejectedRowSink->RowRejected(row);
        return;
    }
    TLog::GetGlobalLogger()->Error(QStringLiteral("Write Data Error, at: ") + row.PositionText +
                                   QStringLiteral("\r\n") + row.Message);
}

void TDataWriter::DropRows(int count, const TRowPosition &first)
{
    if (count <= 0)
        return;
    // The first row's position goes along so the sink can tell where storing stopped.
    if (FRejectedRowSink)
        FRejectedRowSink->RowsDropped(count, &first);
    TLog::GetGlobalLogger()->Debug(QStringLiteral("TDataWriter: %1 rows after the error limit were not stored").arg(count));
}

void TDataWriter::LeaveRowsUnstored(int count)
{
    // No position is passed, which marks these rows as left by an ended run, not by the error
    // limit.
    if (count > 0 && FRejectedRowSink)
        FRejectedRowSink->RowsDropped(count);
}
