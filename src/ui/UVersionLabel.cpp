/*
 * Shows a file's version in a label by splitting its version text into parts and pouring them into
 * a mask. The file name and the mask are the only state; each setter stores a changed value and
 * calls Refresh, which reads the version again and rebuilds the whole text.
 */
#include "ui/UVersionLabel.h"

#include "frame/base/UVersionUtil.h"

#include <QCoreApplication>

namespace {

// The mask's "%s" places filled in order; a mask with fewer places simply uses fewer parts.
QString FillMask(const QString &mask, const QStringList &parts)
{
    // "%%s" gives a percent sign followed by the next part, since the first "%" is not followed by
    // "s" and is copied as it stands.
    QString text;
    int next = 0;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'%' && i + 1 < mask.size() && mask[i + 1] == u's') {
            // Past the end of the list, value() yields an empty string, so a fifth place simply
            // vanishes.
            text += parts.value(next++);
            ++i;
        } else {
            text += mask[i];
        }
    }
    return text;
}

} // namespace

TVersionLabel::TVersionLabel(QWidget *parent) : QLabel(parent), FFileName(QCoreApplication::applicationFilePath())
{
    Refresh();
}

void TVersionLabel::SetFileName(const QString &fileName)
{
    // A name that differs only in letter case leaves the earlier spelling in FileName().
    if (fileName.compare(FFileName, Qt::CaseInsensitive) == 0) return;
    FFileName = fileName;
    Refresh();
}

void TVersionLabel::SetMask(const QString &mask)
{
    if (mask == FMask) return;
    FMask = mask;
    Refresh();
}

void TVersionLabel::Refresh()
{
    const TVersionParts parts = SplitVersionText(GetFileVersionText(FFileName));
    setText(FillMask(FMask, {parts.Major, parts.Minor, parts.Release, parts.Build}));
}
