/*
 * Opens a label's address on a left click and recolours the label. mouseReleaseEvent passes URL to
 * OpenURL, which calls the replaceable ShellOpen and turns a result of 32 or less into a message.
 * The results follow the convention of the Windows ShellExecute call, where values above 32 mean
 * success, and DesktopOpen translates Qt's answers into it.
 */
#include "ui/UHyperLink.h"

#include "ui/UUserPrompts.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QUrl>

namespace {

constexpr int ShellSuccess = 33;
constexpr int ShellFileNotFound = 2;
constexpr int ShellNoAssociation = 31;

int DesktopOpen(const QString &address)
{
    // An existing path is taken as a file first, since QUrl would read the "C" of a path such as
    // "C:/docs/a.txt" as a scheme.
    const QUrl url = QFileInfo::exists(address) ? QUrl::fromLocalFile(address) : QUrl(address);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return ShellFileNotFound;
    // openUrl answers only true or false, so a refusal of whatever cause is told as 31.
    return QDesktopServices::openUrl(url) ? ShellSuccess : ShellNoAssociation;
}

}  // namespace

std::function<int(const QString &)> THyperLink::ShellOpen = DesktopOpen;

THyperLink::THyperLink(QWidget *parent) : QLabel(parent)
{
    // font() and palette() hand out read-only values, so copies are changed and set back on the
    // label.
    QFont linkFont = font();
    linkFont.setUnderline(true);
    linkFont.setPointSize(8);
    setFont(linkFont);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    setPalette(palette);
    setCursor(Qt::PointingHandCursor);
}

QString THyperLink::OpenFailureMessage(int result)
{
    // DesktopOpen gives only 2 and 31 of these; other codes can come from a replaced ShellOpen. A
    // number without a case of its own, such as 1, gets the default text.
    switch (result) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknownrror in ShellExecte.");
    }
}

int THyperLink::OpenURL(const QString &address)
{
    const int result = ShellOpen(address);
    if (result <= 32) TUserPrompts::ShowMessage(window(), OpenFailureMessage(result));
    return result;
}

void THyperLink::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Other buttons, and a label without an address, get nothing beyond QLabel's own handling.
    if (event->button() != Qt::LeftButton || URL.isEmpty()) return;
    OpenURL(URL);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x80));
    setPalette(palette);
}
