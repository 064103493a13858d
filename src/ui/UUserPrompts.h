#pragma once
// The small modal questions the windows ask the user: a message, an error, an OK/Cancel
// confirmation, whether to save changed text, a line of text, a file to open or save, and the showing of a modal dialog.
// Each goes through a replaceable function, so a test or an unattended run answers without a
// blocking window; by default they are the platform's standard dialogs.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

struct TFileDialogSetup {
    QString Caption;
    QString DefaultSuffix;  // "sql"
    QString Filter;         // "Sql File (*.sql)"
    QString Current;        // the name the caller holds now, if any: the dialog opens at it
};

// The answers to "save the changed text?" when a window closes.
enum class TSaveAnswer { Save, Discard, Cancel };

class TUserPrompts {
public:
    static std::function<void(QWidget *parent, const QString &text)> ShowMessage;
    static std::function<void(QWidget *parent, const QString &caption, const QString &text)> ShowError;
    // True for OK.
    static std::function<bool(QWidget *parent, const QString &text)> Confirm;
    // A Yes/No question; true for Yes.
    static std::function<bool(QWidget *parent, const QString &text)> AskYesNo;
    // Save / Discard / Cancel about changed text; Escape and the close box cancel.
    static std::function<TSaveAnswer(QWidget *parent, const QString &text)> AskSaveChanges;
    // The entered text, or empty on Cancel.
    static std::function<QString(QWidget *parent, const QString &caption, const QString &prompt)> AskText;
    // The chosen file, or empty on Cancel.
    static std::function<QString(QWidget *parent, const TFileDialogSetup &setup)> OpenFileName;
    static std::function<QString(QWidget *parent, const TFileDialogSetup &setup)> SaveFileName;
    // The chosen folder, or empty on Cancel.
    static std::function<QString(QWidget *parent, const TFileDialogSetup &setup)> FolderName;
    // Shows the dialog modally; answers its result code (QDialog::Accepted / Rejected).
    static std::function<int(QDialog &dialog)> ExecDialog;

    // Puts the platform's dialogs back (after a test replaced some).
    static void RestoreDefaults();

    // Where a file dialog opens: the folder of the current name when that folder exists, else the
    // folder of the name last chosen in any file dialog, else the user's documents folder. (Never
    // the working directory, which is "/" for a program started from the desktop.)
    static QString StartFolder(const QString &current = QString());
    // Remembers the folder of a chosen file or the chosen folder.
    static void RememberChoice(const QString &chosen);
    static void ForgetLastFolder();
};
