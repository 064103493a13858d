/*
 * Moves a destination file name and its encoding between the page's controls and a
 * TDestFileOptions. The controller casts the model to its options in SetModel and builds the view
 * in InitUI; saving and loading need both. The view works without a file edit: file calls then do
 * nothing or give an empty name, and only the encoding remains. FDefaultExt links the two naming
 * steps, as SetFileType stores the extension that SetFileNameFromSource later appends.
 */
#include "ui/UDestFileController.h"

#include "frame/UDestFileOptions.h"
#include "frame/base/UFileUtil.h"
#include "frame/base/URttiUtil.h"
#include "frame/base/USystemUtil.h"
#include "ui/UDestFileUIPackage.h"
#include "ui/UFileNameEdit.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

TDestFileView::TDestFileView(const TDestFileUIPackage &package)
    : FFile(package.edtDataFile), FEncoding(package.cbbEncoding)
{
    RegisterEvent(FEncoding, QStringLiteral("OnChange"));
    SetEventHandler(FEncoding, QStringLiteral("OnChange"), [this](QObject *sender) { DoChange(sender); });
    if (FFile) {
        FDefaultExt = FFile->DefaultExt();
        FFile->SetForSaving(true);
        RegisterEvent(FFile, QStringLiteral("OnChange"));
        SetEventHandler(FFile, QStringLiteral("OnChange"), [this](QObject *sender) { DoChange(sender); });
    }
}

// The type is matched in lower case, so "CSV" finds the csv entry and "SQL Loader File" gives ctl.
// An unknown type becomes its own extension with no filter: "JSON" gives json.
TFileTypeInfo TDestFileView::FileTypeInfo(const QString &fileType)
{
    static const struct {
        const char *Type;
        const char *Ext;
        const char *Filter;
    } known[] = {
        {"txt", "txt", "Text file (*.txt)|*.txt"},
        {"csv", "csv", "CSV file (*.csv)|*.csv"},
        {"tsv", "tsv", "TSV file (*.tsv)|*.tsv"},
        {"sql", "sql", "Sql file (*.sql)|*.sql"},
        {"xls (excel)", "xls", "Excel file (*.xls)|*.xls"},
        {"xlsx (excel 2007)", "xlsx", "Excel 2007 file (*.xlsx)|*.xlsx"},
        {"html", "html", "Html file (*.html)|*.html"},
        {"xml", "xml", "Xml file (*.xml)|*.xml"},
        {"sql loader file", "ctl", "Control file (*.ctl)|*.ctl"},
    };
    const QString type = fileType.toLower();
    for (const auto &entry : known) {
        if (type == QLatin1String(entry.Type))
            return {QString::fromLatin1(entry.Ext), QString::fromLatin1(entry.Filter)};
    }
    return {type, QString()};
}

QString TDestFileView::DialogFilter(const QString &pipeFilter)
{
    // Pipe filters alternate descriptions and masks; the dialog needs the descriptions, which
    // carry their masks in brackets.
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList descriptions;
    // Steps by two to skip the masks: "A (*.a)|*.a|B (*.b)|*.b" becomes "A (*.a);;B (*.b)", with
    // the separator Qt dialogs expect.
    for (qsizetype i = 0; i < parts.size(); i += 2)
        descriptions << parts[i];
    return descriptions.join(QStringLiteral(";;"));
}

QString TDestFileView::CleanFileName(const QString &name)
{
    QString clean = name;
    for (QChar bad : {QLatin1Char('*'), QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char('|')})
        clean.replace(bad, QLatin1Char('_'));
    clean.remove(QLatin1Char('"'));
    return clean.toLower();
}

QString TDestFileView::GetFileName() const
{
    return FFile ? FFile->FileName() : QString();
}

void TDestFileView::SetFileName(const QString &fileName)
{
    if (FFile)
        FFile->SetFileName(fileName);
}

QString TDestFileView::GetEncoding() const
{
    return FEncoding->currentText();
}

void TDestFileView::SelectEncoding(const QString &encoding)
{
    const int index = FEncoding->findText(encoding, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        FEncoding->setCurrentIndex(index);
}

// The checks run from cheap to costly, and the write test comes last because it touches the disk.
bool TDestFileView::Validate()
{
    if (!FFile)
        return true;
    const QString fileName = FFile->FileName();
    if (fileName.isEmpty()) {
        ShowMessage(QStringLiteral("Please input data file name."));
        FocusControl(FFile);
        return false;
    }
    // An existing file passes; a folder of that name does not (the writer could not open it).
    if (QFileInfo(fileName).isFile())
        return true;
    const QString error = QFileInfo(fileName).isDir() ? QStringLiteral("it is a folder") : GetFileWriteError(fileName);
    if (!error.isEmpty()) {
        // Passing both texts to one arg call fills the places in a single pass, so a "%2" inside
        // the file name is not taken for the error's place.
        ShowMessage(QStringLiteral("Can not create data file \"%1\" : %2").arg(fileName, error));
        FocusControl(FFile);
        return false;
    }
    // The write test creates the file; the check must not leave it behind.
    QFile::remove(fileName);
    return true;
}

void TDestFileView::SetFileType(const QString &fileType)
{
    const TFileTypeInfo info = FileTypeInfo(fileType);
    // Kept even without a file edit, so GetDefaultExt still answers for the chosen type.
    FDefaultExt = info.DefaultExt;
    if (!FFile)
        return;
    FFile->SetDefaultExt(info.DefaultExt);
    if (!info.Filter.isEmpty())
        FFile->SetFilter(DialogFilter(info.Filter));
    const QString fileName = FFile->FileName();
    const QString suffix = QFileInfo(fileName).suffix();
    // Only the part after the last dot is swapped: "out/a.txt" has 9 characters and a suffix of 3,
    // so the first 6, "out/a.", are kept and "csv" is added. A name without a suffix, or a type
    // without an extension, leaves the name alone.
    if (!suffix.isEmpty() && !info.DefaultExt.isEmpty())
        FFile->SetFileName(fileName.left(fileName.size() - suffix.size()) + info.DefaultExt);
}

void TDestFileView::SetFileNameFromSource(const QString &name)
{
    if (!FFile)
        return;
    const QString current = FFile->FileName();
    QString folder = current.isEmpty() ? QString() : QFileInfo(current).path();
    // QFileInfo gives "." as the path of a bare name such as "a.txt"; that counts as no folder,
    // just like an empty edit.
    if (folder.isEmpty() || folder == QLatin1String("."))
        folder = GetDocumentsFolder();
    // Until a file type is known the name has no extension (rather than a bare dot).
    const QString extension = FDefaultExt.isEmpty() ? QString() : QLatin1Char('.') + FDefaultExt;
    FFile->SetFileName(folder + QLatin1Char('/') + CleanFileName(name) + extension);
}

void TDestFileController::InitUI()
{
    FView = std::make_unique<TDestFileView>(*TRttiUtil::Cast<TDestFileUIPackage>(GetPackage()));
    // Works only when SetModel came before InitUI; with no model yet, there is nothing to fill in.
    if (FOptions && FOptions->DestFile.isEmpty())
        FOptions->DestFile = View()->GetFileName();
}

void TDestFileController::SetModel(TDataConvertModel *model)
{
    FOptions = TRttiUtil::Cast<TDestFileOptions>(model);
    TDataConvertController::SetModel(model);
}

void TDestFileController::DoSaveSessionOptions()
{
    // Without a file edit GetFileName is empty, and saving it would wipe the DestFile held by the
    // model.
    if (View()->HasFileEdit())
        FOptions->DestFile = View()->GetFileName();
    FOptions->Encoding = View()->GetEncoding();
}

// Events are off while the controls are filled, so that loading is not reported as a change by the
// user. An encoding the combo does not list leaves its selection as it was, and the next save
// writes that selection to the model.
void TDestFileController::DoLoadSessionOptions()
{
    View()->DisableEvents();
    View()->SetFileName(FOptions->DestFile);
    View()->SelectEncoding(FOptions->Encoding);
    View()->EnableEvents();
}

void TDestFileController::SetFileType(const QString &fileType)
{
    View()->SetFileType(fileType);
}

void TDestFileController::SetFileNameFromSource(const QString &name)
{
    View()->SetFileNameFromSource(name);
}
