#include "frame/UWriteCounts.h"

QString TWriteCounts::Text() const
{
    return QStringLiteral("Stored %1, duplicate keys skipped %2, no row matched %3, refused %4")
        .arg(Stored)
        .arg(DuplicateKeys)
        .arg(NoRowMatched)
        .arg(Refused);
}
