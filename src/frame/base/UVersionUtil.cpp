/*
 * Supplies version texts and cuts them into parts. GetFileMajorMinorVersion chains the steps: it
 * gets the file's text, has it split, and joins the first two parts again. The split works on one
 * shrinking text, so the order of its calls decides which part is major, minor or release.
 */
#include "frame/base/UVersionUtil.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString TakeVersionPart(QString &rest)
{
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    if (point < 0) return QStringLiteral("x");  // no point left: the rest stays the build
    const QString part = point == 0 ? QStringLiteral("x") : rest.mid(point - 1, 1);
    // With the point in front there is no character to take, so ".5" gives "x" and leaves "5",
    // while "3.7" gives "3" and leaves "7".
    rest.remove(qMax<qsizetype>(0, point - 1), point == 0 ? 1 : 2);
    return part;
}

}  // namespace

TVersionParts SplitVersionText(const QString &text)
{
    QString rest = text;
    TVersionParts parts;
    parts.Major = TakeVersionPart(rest);
    parts.Minor = TakeVersionPart(rest);
    parts.Release = TakeVersionPart(rest);
    parts.Build = rest;
    return parts;
}

QString GetAppFileVersionText()
{
    QString version = QStringLiteral(RONDELO_VERSION);
    while (version.count(QLatin1Char('.')) < 3) version += QStringLiteral(".0");
    return version;
}

QString GetFileVersionText(const QString &fileName)
{
    const QString own = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // QFileInfo equality compares the files meant, not the path texts, so a relative path to the
    // executable matches too.
    if (!own.isEmpty() && QFileInfo(fileName) == QFileInfo(own)) return GetAppFileVersionText();
    return QStringLiteral("x.x.x.x");
}

QString GetFileMajorMinorVersion(const QString &fileName)
{
    const TVersionParts parts = SplitVersionText(GetFileVersionText(fileName));
    return parts.Major + QLatin1Char('.') + parts.Minor;
}
