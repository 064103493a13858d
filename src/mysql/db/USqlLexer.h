#pragma once
// Reading SQL text the way the server does, only as far as the client needs: finding ":name"
// parameters and splitting a script into statements, both outside quoted texts ('...', "..."),
// quoted names (`...`) and comments (-- , # and /* */).
#include <QString>
#include <vector>

struct TParsedStatement {
    QString Text;                    // the statement with every parameter replaced by "?"
    std::vector<QString> ParamNames; // one entry per "?", in order (a name may occur more than once)
};

// ":name" (letters, digits, "_", "$") becomes "?"; "::" stays "::" (the cast of some dialects), ":="
// stays (MySQL's assignment), a ":" followed by anything else stays as it is.
TParsedStatement ParseNamedParams(const QString &sql);

struct TScriptStatement {
    QString Text;    // trimmed, without its delimiter
    int Line = 1;    // 1-based line of its first character in the script
};

// Splits on ";" (or the delimiter a "DELIMITER xx" line sets, as the mysql client allows for
// procedure bodies). Empty statements and statements of only comments are dropped.
std::vector<TScriptStatement> SplitSqlScript(const QString &script);
