/*
 * Asks for a session file name and settles the final form of it. Both save buttons go through
 * SaveClicked, which closes the dialog only once ValidateFileName has completed the name, tried
 * whether a new file can be created and put the result back into the edit. No session is written
 * here: Saved, MakeBatch and the edit's text are left for the caller. SetDefaultExt has to come
 * before Execute, since without it no extension is enforced.
 */
#include "ui/USessionSaveDlg.h"

#include "frame/base/UFileUtil.h"
#include "frame/base/USystemUtil.h"
#include "ui/UFileNameEdit.h"
#include "ui/UUserPrompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TSessionSaveDlg::TSessionSaveDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SessionSaveDlg"));
    setWindowTitle(QStringLiteral("Save Session"));
    // The layout and the widgets have the dialog as parent and are deleted with it.
    auto *layout = new QGridLayout(this);
    auto *lblSessionFile = new QLabel(QStringLiteral("Session File"), this);
    lblSessionFile->setObjectName(QStringLiteral("lblSessionFile"));
    edtSessionFile = new TFileNameEdit(this);
    edtSessionFile->setObjectName(QStringLiteral("edtSessionFile"));
    edtSessionFile->SetForSaving(true);
    edtSessionFile->SetFilter(SessionFilter());
    lblSessionDesc = new QLabel(this);
    lblSessionDesc->setObjectName(QStringLiteral("lblSessionDesc"));
    lblSessionDesc->setWordWrap(true);
    btnSave = new QPushButton(QStringLiteral("OK"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    // The doubled ampersand shows as one; a single one would mark a shortcut key.
    btnBatch = new QPushButton(QStringLiteral("Save && Make Batch File"), this);
    btnBatch->setObjectName(QStringLiteral("btnBatch"));
    auto *btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(lblSessionDesc, 0, 0, 1, 3);
    layout->addWidget(lblSessionFile, 1, 0);
    layout->addWidget(edtSessionFile, 1, 1, 1, 2);
    layout->addWidget(btnSave, 2, 0);
    layout->addWidget(btnBatch, 2, 1);
    layout->addWidget(btnCancel, 2, 2);
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveClicked(false); });
    connect(btnBatch, &QPushButton::clicked, this, [this] { SaveClicked(true); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        Saved = false;
        reject();
    });
    resize(520, 150);
}

QString TSessionSaveDlg::SessionFilter(const QString &ext)
{
    const QString oneToOne = QStringLiteral("1 To 1 Excel Import Session (*.xlf)");
    const QString nToOne = QStringLiteral("N To 1 Excel Import Session (*.xln)");
    if (ext.compare(QLatin1String("xlf"), Qt::CaseInsensitive) == 0)
        return oneToOne;
    if (ext.compare(QLatin1String("xln"), Qt::CaseInsensitive) == 0)
        return nToOne;
    // Two semicolons separate the entries of a Qt file filter.
    return oneToOne + QStringLiteral(";;") + nToOne;
}

void TSessionSaveDlg::SetDefaultExt(const QString &ext)
{
    FDefaultExt = ext;
    edtSessionFile->SetDefaultExt(ext);
    edtSessionFile->SetFilter(SessionFilter(ext));
}

bool TSessionSaveDlg::Execute()
{
    // Both flags are reset for each showing, so an earlier answer does not survive, and closing
    // with Esc, which runs no button's handler, counts as not saved.
    Saved = false;
    MakeBatch = false;
    TUserPrompts::ExecDialog(*this);
    return Saved;
}

bool TSessionSaveDlg::ValidateFileName()
{
    QString fileName = edtSessionFile->text().trimmed();
    // Answers false itself, so that a failed check can report and leave in one statement.
    auto refuse = [this](const QString &message) {
        TUserPrompts::ShowMessage(this, message);
        edtSessionFile->setFocus();
        return false;
    };
    if (fileName.isEmpty()) return refuse(QStringLiteral("Please choose/enter Sessoin file."));
    const QFileInfo info(fileName);
    // Equal only when no folder was typed: "my plan" is a bare name, "sub/my plan" is not and
    // keeps its folder and its space.
    if (info.fileName() == fileName) {
        // A bare name goes to the program's folder among the user's documents.
        const QString folder = GetDocumentsFolder() + QStringLiteral("/Rondelo");
        // The folder must exist before the write check below, which would otherwise fail on the
        // first save.
        QDir().mkpath(folder);
        fileName = folder + QLatin1Char('/') + fileName.replace(QLatin1Char(' '), QLatin1Char('_'));
    }
    // The command line, and so every batch file and scheduled task, runs only a session file with
    // its kind's extension, letter case included: any other name would save a session that can
    // never run.
    const QString suffix = QFileInfo(fileName).suffix();
    // With "xlf" set, "plan" becomes "plan.xlf" without a notice, while "plan.txt" becomes
    // "plan.txt.xlf" and "plan.XLF" becomes "plan.XLF.xlf", both with one.
    const bool otherExtension = !FDefaultExt.isEmpty() && !suffix.isEmpty() && suffix != FDefaultExt;
    if (!FDefaultExt.isEmpty() && suffix != FDefaultExt)
        fileName += QLatin1Char('.') + FDefaultExt;
    // Put back before the check, so that after a refusal the user corrects the completed name.
    edtSessionFile->setText(fileName);
    // Only a name not yet taken is tried, because the trial ends by removing the file and would
    // destroy an existing session.
    if (!QFileInfo::exists(fileName)) {
        const QString error = GetFileWriteError(fileName);
        // The check creates the file; left there, saving would keep it as the session's ".bak".
        QFile::remove(fileName);
        if (!error.isEmpty())
            return refuse(QStringLiteral("Can not create Session file \"") + fileName + QStringLiteral("\": ") + error +
                          QStringLiteral(", please select another file."));
    }
    // Said only after the write check, so a refused name brings one message and not two.
    if (otherExtension)
        TUserPrompts::ShowMessage(this, QStringLiteral("A session file must end in \".%1\" to run from a batch file or a "
                                                       "scheduled task, so it is saved as \"%2\".")
                                            .arg(FDefaultExt, fileName));
    return true;
}

void TSessionSaveDlg::SaveClicked(bool makeBatch)
{
    // A refused name leaves the dialog open for another try.
    if (!ValidateFileName()) return;
    Saved = true;
    MakeBatch = makeBatch;
    accept();
}
