#pragma once
// The lines of one INI file, read and changed by the rules of the Windows profile functions:
// section and key names compared without regard to letter case, the first match wins, values trimmed
// and one enclosing pair of matching double or single quotes removed. Changes touch only the lines
// concerned, so foreign sections, keys, comments and blank lines survive. A byte-order mark is
// honoured when reading and kept when writing; a file without one is written as UTF-8.
#include <QString>
#include <QStringList>
#include <optional>

class TIniDocument {
public:
    enum class TEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Ansi };

    // An absent file gives an empty document; an unreadable one raises EInOutError.
    static TIniDocument Load(const QString &fileName);
    // Load straight from the disk, also inside a read scope: for a change that is saved again, which
    // must start from what the file holds now.
    static TIniDocument LoadForChange(const QString &fileName);
    static TIniDocument FromText(const QString &text);
    // Lines joined by CR LF (each line followed by CR LF).
    QString Text() const;
    QByteArray Encoded() const;
    enum class TSaveMode {
        InPlace,  // rewrites the file itself, as quickly as the session writers need
        Replace,  // writes a new file, synced, and puts it in place of the old one in one step
        ReplacePrivate,  // Replace, the file readable and writable by the user only
    };
    // Raises EInOutError "Unable to write to <file>" on failure.
    void Save(const QString &fileName, TSaveMode mode = TSaveMode::InPlace) const;

    // The value as stored on the key's line, trimmed and with one pair of enclosing quotes removed.
    std::optional<QString> Read(const QString &section, const QString &key) const;
    // The value as stored on the key's line, trimmed, quotes kept.
    std::optional<QString> ReadRaw(const QString &section, const QString &key) const;
    // Replaces the value of the first matching key, or adds the key at the end of the first matching
    // section, or adds the section at the end of the document.
    void Write(const QString &section, const QString &key, const QString &value);
    // Removes the key from every section of that name; false when it was not there.
    bool DeleteKey(const QString &section, const QString &key);
    // Removes every section of that name with its lines; false when there was none.
    bool EraseSection(const QString &section);
    // Adds an empty section when none of that name exists.
    void AddSection(const QString &section);

    bool HasSection(const QString &section) const;
    // Section names in file order, each name once (the first spelling).
    QStringList SectionNames() const;
    // Key names of the first matching section in file order, each once (the first spelling).
    QStringList KeyNames(const QString &section) const;

    static QString UnquoteValue(const QString &raw);

    TEncoding Encoding = TEncoding::Utf8;
    QStringList Lines;

private:
    static std::optional<QString> SectionHeader(const QString &line);
    static bool SplitKeyLine(const QString &line, QString &key, QString &value);
    qsizetype FindSection(const QString &section, qsizetype from = 0) const;
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindKey(qsizetype header, const QString &key) const;
};

// While one lives on a thread, TIniDocument::Load on that thread reads the named file once and hands
// out that document again; a Save of the file on that thread forgets it. Loading a session has each
// of its models read its own keys, which read the same file a dozen times over. Other threads and
// other files are read as always. A scope inside another one for the same file adds nothing.
class TIniReadScope {
public:
    explicit TIniReadScope(const QString &fileName);
    ~TIniReadScope();
    TIniReadScope(const TIniReadScope &) = delete;
    TIniReadScope &operator=(const TIniReadScope &) = delete;

private:
    friend class TIniDocument;
    static TIniReadScope *Covering(const QString &fileName);

    TIniReadScope *FOuter;
    QString FFileName;
    std::optional<TIniDocument> FDocument;
};
