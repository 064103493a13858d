/*
 * Shows one file read-only in a Scintilla editor inside a modal dialog. The constructor creates
 * one lexer per supported format, all children of the form, and LoadFile selects among them by the
 * name's last suffix. ShowFile ties this together: it builds the form, loads the file and only
 * then runs the dialog.
 */
#include "ui/UFileViewerForm.h"

#include "frame/base/UException.h"

#include <Qsci/qscilexerbatch.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerproperties.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QVBoxLayout>

TFileViewerForm::TFileViewerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FileViewerForm"));
    setWindowTitle(QStringLiteral("File"));
    resize(800, 600);
    edtFileContent = new QsciScintilla(this);
    edtFileContent->setObjectName(QStringLiteral("edtFileContent"));
    edtFileContent->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtFileContent);
    synJS = new QsciLexerJavaScript(this);
    synJS->setObjectName(QStringLiteral("synJS"));
    synXML = new QsciLexerXML(this);
    synXML->setObjectName(QStringLiteral("synXML"));
    synBat = new QsciLexerBatch(this);
    synBat->setObjectName(QStringLiteral("synBat"));
    synSQL = new QsciLexerSQL(this);
    synSQL->setObjectName(QStringLiteral("synSQL"));
    synINI = new QsciLexerProperties(this);
    synINI->setObjectName(QStringLiteral("synINI"));
}

QsciLexer *TFileViewerForm::LexerForExtension(const QString &extension) const
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String(".xml"))
        return synXML;
    if (ext == QLatin1String(".json"))
        return synJS;
    if (ext == QLatin1String(".sql"))
        return synSQL;
    if (ext == QLatin1String(".ini"))
        return synINI;
    if (ext == QLatin1String(".bat"))
        return synBat;
    // A null lexer makes the editor show plain text.
    return nullptr;
}

void TFileViewerForm::LoadFile(const QString &fileName)
{
    QFile file(fileName);
    // Opening comes first, so a failure leaves the caption, lexer and text as they were.
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Can not open file %1: %2").arg(fileName, file.errorString()));
    setWindowTitle(fileName);
    const QString suffix = QFileInfo(fileName).suffix();
    // QFileInfo gives the suffix without its dot, but LexerForExtension expects one: "a.b.XML"
    // yields "XML", then ".XML", and matches the XML lexer. A name without a suffix passes an
    // empty string and gets none.
    edtFileContent->setLexer(LexerForExtension(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    edtFileContent->setText(QString::fromUtf8(file.readAll()));
}

void TFileViewerForm::ShowFile(const QString &fileName)
{
    QWidget *mainWindow = QApplication::activeWindow();
    TFileViewerForm form(mainWindow);
    // A file that cannot be opened throws here, before any window has appeared.
    form.LoadFile(fileName);
    // Works because the constructor has already set the size. For a window at (100, 100) of 1200 x
    // 800 the centres are (699, 499) and (399, 299), so the form moves to (300, 200).
    if (mainWindow)
        form.move(mainWindow->geometry().center() - form.rect().center());
    form.exec();
}
