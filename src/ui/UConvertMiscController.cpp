/*
 * Ties the error limit and log file controls to the session's options and tries a log file for
 * writing as soon as its name changes. InitUI has to run first, since it fetches the controls that
 * loading and saving use. SetModel supplies the options object that both of them copy to or from.
 */
#include "ui/UConvertMiscController.h"

#include "frame/UConvertMiscOptions.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/URttiUtil.h"
#include "frame/base/USystemUtil.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UDataConvertView.h"
#include "ui/UFileNameEdit.h"

#include <QDate>
#include <QSpinBox>

QString TConvertMiscController::DefaultLogFileName()
{
    return GetAppDataSubFolder(QStringLiteral("Rondelo")) + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".log");
}

void TConvertMiscController::InitUI()
{
    auto *package = TRttiUtil::Cast<TConvertMiscUIPackage>(GetPackage());
    FErrorsToAllow = package->edtErrorsToAllow;
    FLogFile = package->edtLogFile;
    FLogFile->SetDirectInput(false);
    FLogFile->SetForSaving(true);
    // Connected before the default name is set, so a change of text made by that call is checked
    // as well.
    QObject::connect(FLogFile, &QLineEdit::textChanged, FLogFile, [this] { CheckLogFile(); });
    FLogFile->SetFileName(DefaultLogFileName());
}

void TConvertMiscController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TConvertMiscOptions>(model);
    TDataConvertController::SetModel(model);
}

void TConvertMiscController::DoSaveSessionOptions()
{
    FOptions->ErrorsToAllow = FErrorsToAllow->value();
    FOptions->LogFile = FLogFile->FileName();
}

void TConvertMiscController::DoLoadSessionOptions()
{
    FErrorsToAllow->setValue(FOptions->ErrorsToAllow);
    // A changed text runs CheckLogFile, so a stored name that cannot be written is reported and
    // cleared on loading too.
    FLogFile->setText(FOptions->LogFile);
}

void TConvertMiscController::CheckLogFile()
{
    const QString fileName = FLogFile->FileName();
    if (FChecking || fileName.isEmpty())
        return;
    const QString error = GetFileWriteError(fileName);
    if (error.isEmpty())
        return;
    // Turns away nested calls, whether they come while the message is shown or from the
    // textChanged that clear() emits.
    FChecking = true;
    TDataConvertView::ShowMessage(QStringLiteral("Can not create log file \"%1\": %2, please select another file.")
                                      .arg(fileName, error));
    FLogFile->clear();
    FChecking = false;
}
