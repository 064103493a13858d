/*
 * Holds the start dialog choice in one static flag and stores it inverted as registry text, so a
 * missing value reads as false and the dialog shows.
 */
#include "ui/UAppSettings.h"

#include "frame/base/URegUtil.h"

bool TAppSettings::ShowLaunch = true;
const QString TAppSettings::RegistryKey = QStringLiteral("Software\\Korvanta\\Rondelo");

namespace {

const QString NotShowLaunchValue = QStringLiteral("NotShowLaunch");

// "-1" and " TRUE " read as true; "0", "abc" and empty text as false.
bool ReadBoolText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
    bool isNumber = false;
    const int number = trimmed.toInt(&isNumber);
    return isNumber && number != 0;
}

} // namespace

void TAppSettings::LoadShowLaunch() { ShowLaunch = !ReadBoolText(RegReadString(RegistryKey, NotShowLaunchValue)); }

void TAppSettings::SaveShowLaunch()
{
    RegWriteString(RegistryKey, NotShowLaunchValue, ShowLaunch ? QStringLiteral("0") : QStringLiteral("-1"));
}
