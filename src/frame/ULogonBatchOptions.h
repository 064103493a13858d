#pragma once
// A batch file that runs a session with the logon stored in the session file. The batch file is
// a POSIX shell script: the program and its "name=value" arguments, every value single-quoted, so
// no path or password can run a command.
#include "frame/UBatchOptions.h"

class TDBLogonOption;

class TLogonBatchOptions : public TBatchOptions {
public:
    static constexpr const char *DefaultBatchExt = ".sh";

    // Each present logon option's check first, then the file names.
    bool Validate() override;
    // Stores the logons in the session file, then writes the batch file (executable, LF line ends).
    void MakeBatchFile() override;

    void StoreLogons();
    QString GetSourceLogonText();
    QString GetTargetLogonText();
    QString GetSourceCommandLine();
    QString GetTargetCommandLine();
    // The script's text.
    QString BatchFileText() const;

    // Hides the value of a password="..." argument behind six asterisks.
    static QString MaskPassword(const QString &argumentText);
    // The text as one shell word: inside single quotes, each quote written '\''.
    static QString ShellQuote(const QString &text);

    TDBLogonOption *SourceLogonOption = nullptr;  // not owned; absent in this program
    TDBLogonOption *TargetLogonOption = nullptr;  // not owned
};
