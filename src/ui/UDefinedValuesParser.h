#pragma once
// The substitution step before an SQL window runs its text: "DEFINE name=value" lines name values,
// "&&name" references anywhere in the text take them; a reference without a definition stays.
#include <QString>
#include <QStringList>
#include <functional>

// Splits a text into arguments: a blank (code 32 or less) ends an argument outside double quotes;
// double quotes group blanks and are removed.
QStringList SplitArguments(const QString &text);

class TDefinedValuesParser {
public:
    // Collects the "name=value" pairs of every DEFINE in the lines.
    void CollectDefines(const QStringList &lines);
    // The text with every defined reference replaced; unchanged when nothing is defined.
    QString ReplaceDefines(const QString &text) const;
    const QStringList &Pairs() const { return FPairs; }

    // The "&name" macros of a text (not "&&name", not inside quotes or comments), each once, in order.
    static QStringList FindMacros(const QString &text);
    // The text with each macro "&name" replaced by its value.
    static QString ReplaceMacros(const QString &text, const QHash<QString, QString> &values);

    // Asks for a macro's value; empty on Cancel.
    static QString AskValue(const QString &name);

private:
    QString ValueOf(const QString &name, bool &found) const;

    QStringList FPairs;
};
