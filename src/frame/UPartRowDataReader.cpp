/*
 * Limits a row window to what the inner reader has: ten rows, Start 8 and Count 5 give three.
 */
#include "frame/UPartRowDataReader.h"

#include <algorithm>

TPartRowDataReader::TPartRowDataReader(TDataReader *inner, int count, int start)
    : TFilterDataReader(inner), Start(start), Count(count)
{
}

int TPartRowDataReader::GetRowCount()
{
    // Computed in 64 bits so adding 1 to the largest int cannot overflow.
    const qint64 left = static_cast<qint64>(Inner->GetRowCount()) + 1 - Start;
    return static_cast<int>(std::max<qint64>(0, std::min<qint64>(left, Count)));
}
