/*
 * Formats the counts as one line, with the first four shown even at 0.
 */
#include "frame/UWriteCounts.h"

QString TWriteCounts::Text() const
{
    QString text = QStringLiteral("Stored %1, duplicate keys skipped %2, no row matched %3, refused %4")
                       .arg(Stored)
                       .arg(DuplicateKeys)
                       .arg(NoRowMatched)
                       .arg(Refused);
    // These rows are already counted in Refused, so a total must not add them again.
    if (Uncertain > 0)
        text += QStringLiteral(", uncertain %1").arg(Uncertain);
    if (NotStored > 0)
        text += QStringLiteral(", not stored because the item ended %1").arg(NotStored);
    return text;
}
