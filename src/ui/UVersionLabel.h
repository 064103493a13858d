#pragma once
// A label showing a file's version through a mask with four places: major, minor, release, build.
#include <QLabel>

class TVersionLabel : public QLabel {
public:
    explicit TVersionLabel(QWidget *parent = nullptr);

    const QString &FileName() const { return FFileName; }
    // Refreshes when the name differs without regard to letter case.
    void SetFileName(const QString &fileName);
    const QString &Mask() const { return FMask; }
    void SetMask(const QString &mask);

private:
    void Refresh();

    QString FFileName;
    QString FMask = QStringLiteral("Version %s.%s (Release %s Build %s)");
};
