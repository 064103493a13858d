#pragma once
// A modal window that shows a text file, highlighted by the file's extension.
#include <QDialog>

class QsciScintilla;
class QsciLexer;

class TFileViewerForm : public QDialog {
public:
    explicit TFileViewerForm(QWidget *parent = nullptr);

    // Shows the file in a new form, centred on the main window, until the user closes it.
    static void ShowFile(const QString &fileName);

    // The caption becomes the file name, the highlighter follows the extension and the text is
    // read (as UTF-8). A file that cannot be read raises EInOutError.
    void LoadFile(const QString &fileName);
    // The highlighter for an extension (".xml", ".json", ".sql", ".ini", ".bat"; any case); none
    // for any other.
    QsciLexer *LexerForExtension(const QString &extension) const;

    QsciScintilla *edtFileContent;
    QsciLexer *synJS;
    QsciLexer *synXML;
    QsciLexer *synBat;
    QsciLexer *synSQL;
    QsciLexer *synINI;
};
