#pragma once
// Advice for an error text: a failure to open an Access 2007+ file (.accdb) on a machine whose
// Access database engine is missing, too old or of the other architecture.
#include "frame/base/UObject.h"

#include <QString>

class TOfficeVersionSolution : public TObject {
public:
    // True when advice was found; Advice and Keyword then hold it.
    bool Analyze(const QString &errorText);

    QString ErrorText;
    QString OSArchitecture;
    QString AppArchitecture;
    QString AccessArchitecture;
    QString AccessVersion;
    QString Advice;
    QString Keyword;

    // The major number of an Access version text ("v12.0.6606" gives 12); 0 when it has none.
    static int AccessMajorVersion(const QString &version);
};
