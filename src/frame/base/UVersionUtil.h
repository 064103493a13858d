#pragma once
// Version texts "major.minor.release.build".
#include <QString>

struct TVersionParts {
    QString Major, Minor, Release, Build;
};

// Takes the one character before the first "." ("x" when nothing is left) three times, each time
// removing it with its point; what remains is the build: "3.7.0.12" gives 3, 7, 0 and 12.
TVersionParts SplitVersionText(const QString &text);
// This program's version, "x.y.z.b", compiled in.
QString GetAppFileVersionText();
// The file's version text: this program's for its own executable, "x.x.x.x" for any other file
// (executables on this platform carry no version resource).
QString GetFileVersionText(const QString &fileName);
// "%s.%s" of major and minor.
QString GetFileMajorMinorVersion(const QString &fileName);
