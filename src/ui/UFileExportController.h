#pragma once
// The base of the per-format export controllers of file destinations (the export settings of one
// file format). The base has no settings: it ignores the changes it is told about.
#include "ui/UDataConvertController.h"

#include <QString>

class TSourceOptions;

class TFileExportController : public TDataConvertController {
public:
    virtual void OnDestFileChanged(const QString &destFile) {}
    virtual void OnSourceChanged(const QString &destFile, TSourceOptions *sourceOptions) {}
    // The file type its last change asks the file name to follow; empty when that change was
    // about anything else.
    virtual QString GetFileType() { return {}; }
};
