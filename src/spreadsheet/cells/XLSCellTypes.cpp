/*
 * Turns cell error codes and booleans into their display texts, held in static strings that are
 * built on first use.
 */
#include "spreadsheet/cells/XLSCellTypes.h"

#include <array>

QString XmCellErrorText(int error)
{
    // The error value is the index, so the order must match TXmCellError: errDiv0 is 2 and picks
    // "#DIV/0!".
    static const std::array<QString, XmCellErrorCount> texts = {
        QStringLiteral("_ERROR_ERROR_"), QStringLiteral("#NULL!"), QStringLiteral("#DIV/0!"),
        QStringLiteral("#VALUE!"),       QStringLiteral("#REF!"),  QStringLiteral("#NAME?"),
        QStringLiteral("#NUM!"),         QStringLiteral("#N/A"),   QStringLiteral("#GETTING_DATA")};
    if (error < 0 || error >= XmCellErrorCount) return texts[errUnknown];
    return texts[size_t(error)];
}

const QString &XLSBooleanText(bool value)
{
    // Static, so the returned reference outlives the call.
    static const QString trueText = QStringLiteral("TRUE");
    static const QString falseText = QStringLiteral("FALSE");
    return value ? trueText : falseText;
}
