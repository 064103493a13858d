/*
 * Collects the architectures of the system, this program and Access along with the Access version,
 * and derives the advice from them and the error text. The collected values are kept even when no
 * advice follows, and earlier advice is cleared first, so one object can serve several errors.
 */
#include "ui/UOfficeVersionSolution.h"

#include "frame/base/USystemUtil.h"

namespace {

// Access 2007 is version 12, the first to read .accdb files.
constexpr int FirstAccdbAccessVersion = 12;

}  // namespace

int TOfficeVersionSolution::AccessMajorVersion(const QString &version)
{
    const qsizetype v = version.indexOf(QLatin1Char('v'));
    const qsizetype start = v < 0 ? 0 : v + 1;
    const qsizetype dot = version.indexOf(QLatin1Char('.'), start);
    bool ok = false;
    // For "v12.0.6606" start is 1 and dot is 3, so two characters, "12", are read. Without a dot
    // the length -1 takes the rest.
    const int major = version.mid(start, dot < 0 ? -1 : dot - start).toInt(&ok);
    return ok ? major : 0;
}

bool TOfficeVersionSolution::Analyze(const QString &errorText)
{
    ErrorText = errorText;
    OSArchitecture = GetOSArchitecture();
    AppArchitecture = GetAppArchitecture();
    AccessArchitecture = GetAccessArchitecture();
    AccessVersion = GetAccessVersion();
    Advice.clear();
    Keyword.clear();
    if (!errorText.contains(QLatin1String(".accdb"))) return false;
    // An x64 engine counts whatever its version. An x86 one counts when its version is empty or
    // below 12, and an unreadable version reads as 0.
    const bool engineMissingOrOld =
        AccessArchitecture == QLatin1String("x64")
        || (AccessArchitecture == QLatin1String("x86")
            && (AccessVersion.isEmpty() || AccessMajorVersion(AccessVersion) < FirstAccdbAccessVersion));
    if (!engineMissingOrOld) return false;
    Advice = QStringLiteral("If you can not open Office 2007 and above file (*.accdb, *.xlsx), please download and "
                            "install Microsoft Access Database Engine.");
    Keyword = QStringLiteral("office_engine");
    return true;
}
