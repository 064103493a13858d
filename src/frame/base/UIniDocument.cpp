/*
 * Keeps an INI file as a plain list of lines and answers each question by scanning them, without a
 * parsed index. Load asks the thread's read scopes for a kept copy and otherwise goes through
 * LoadForChange, which detects the encoding and hands the text to FromText. Lookups find a section
 * header, then search the lines up to the next header. Changes edit the list in memory, and only
 * Save brings them to the disk, dropping the copy a scope holds. Line indexes hold only until
 * lines are inserted or removed, so the editing methods search again.
 */
#include "frame/base/UIniDocument.h"

#include "frame/base/UException.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Files written by Windows programs without a mark are in the ANSI code page; UTF-8 is taken first
// because every file this system writes is UTF-8.
QString DecodeWithoutMark(const QByteArray &bytes, TIniDocument::TEncoding &encoding)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // being held back for a next call. Plain ASCII passes this test and is reported as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        encoding = TIniDocument::TEncoding::Utf8;
        return text;
    }
    encoding = TIniDocument::TEncoding::Ansi;
    // The named codec may not be available in every Qt build. Latin-1 is the fallback and differs
    // only for bytes 0x80 to 0x9F: 0x80 is the euro sign in windows-1252 but a control character
    // there.
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

}  // namespace

namespace {

// Head of a linked stack of scopes, one per thread, so no lock is needed.
thread_local TIniReadScope *GInnermostReadScope = nullptr;

}  // namespace

TIniReadScope::TIniReadScope(const QString &fileName) : FOuter(GInnermostReadScope)
{
    // Inert inside a scope of the same file: that one keeps the document.
    if (!Covering(fileName)) FFileName = fileName;
    // An inert scope is linked too, so the destructor can restore the outer one in every case.
    // Scopes must therefore end in reverse order, on the thread that created them.
    GInnermostReadScope = this;
}

TIniReadScope::~TIniReadScope() { GInnermostReadScope = FOuter; }

// Searches from the innermost scope outwards and skips inert ones, whose name is empty. Names are
// compared exactly as spelled, so another path or letter case for the same file is not covered.
TIniReadScope *TIniReadScope::Covering(const QString &fileName)
{
    for (TIniReadScope *scope = GInnermostReadScope; scope; scope = scope->FOuter)
        if (!scope->FFileName.isEmpty() && scope->FFileName == fileName) return scope;
    return nullptr;
}

TIniDocument TIniDocument::Load(const QString &fileName)
{
    TIniReadScope *scope = TIniReadScope::Covering(fileName);
    if (scope && scope->FDocument) return *scope->FDocument;
    TIniDocument doc = LoadForChange(fileName);
    // An absent file is kept as an empty document as well. If loading throws, nothing is kept and
    // the next Load tries again.
    if (scope) scope->FDocument = doc;
    return doc;
}

TIniDocument TIniDocument::LoadForChange(const QString &fileName)
{
    QFile file(fileName);
    // Lets a caller write keys into the empty document and create the file by saving it.
    if (!file.exists()) return TIniDocument();
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    TIniDocument doc;
    QString text;
    // The mark is cut off before decoding so that it does not become part of the first line;
    // Encoded puts it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.Encoding = TEncoding::Utf8Bom;
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        doc.Encoding = TEncoding::Utf16LE;
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        doc.Encoding = TEncoding::Utf16BE;
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else {
        text = DecodeWithoutMark(bytes, doc.Encoding);
    }
    // FromText returns a fresh document with the default encoding, so the detected one has to be
    // carried across the assignment.
    const TEncoding encoding = doc.Encoding;
    doc = FromText(text);
    doc.Encoding = encoding;
    return doc;
}

TIniDocument TIniDocument::FromText(const QString &text)
{
    TIniDocument doc;
    if (text.isEmpty()) return doc;
    QString normalized = text;
    // CR LF has to go first: replacing single CRs before it would turn each CR LF into two line
    // breaks.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc.Lines = normalized.split(QLatin1Char('\n'));
    // Removes one empty entry only, so "a\r\n\r\n" keeps its blank line and yields "a" and "".
    if (doc.Lines.constLast().isEmpty()) doc.Lines.removeLast();  // the final line break
    return doc;
}

QString TIniDocument::Text() const
{
    QString text;
    for (const QString &line : Lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

QByteArray TIniDocument::Encoded() const
{
    const QString text = Text();
    switch (Encoding) {
    // The encoders do not write a mark by themselves here, so it is put in front by hand.
    case TEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TEncoding::Utf16LE: return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case TEncoding::Utf16BE: return QByteArray("\xFE\xFF") + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case TEncoding::Utf8:
    // A file read as ANSI leaves as UTF-8, and the next load then recognises it as such.
    case TEncoding::Ansi: break;
    }
    return text.toUtf8();
}

void TIniDocument::Save(const QString &fileName, TSaveMode mode) const
{
    // Done before writing, so that even after a failed save the next Load looks at the disk.
    if (TIniReadScope *scope = TIniReadScope::Covering(fileName)) scope->FDocument.reset();
    const QByteArray bytes = Encoded();
    bool written = false;
    if (mode != TSaveMode::InPlace) {
        QSaveFile file(fileName);
        // A folder that allows writing the file but not creating a neighbour still gets its update.
        file.setDirectWriteFallback(true);
        written = file.open(QIODevice::WriteOnly);
        // Set before the first byte is written, so no other user ever sees the content.
        if (written && mode == TSaveMode::ReplacePrivate)
            written = file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Commit runs only after every byte was accepted. Otherwise the temporary file is
        // discarded and the old one stays, except where the direct write fallback is in use.
        written = written && file.write(bytes) == bytes.size() && file.commit();
    } else {
        QFile file(fileName);
        // Truncate empties the file before the new content arrives. The flush makes an error in
        // Qt's buffered output show up here, where it can still be reported.
        written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
            && file.flush();
    }
    if (!written) throw EInOutError(QStringLiteral("Unable to write to %1").arg(fileName));
}

// "[ Main ] x" gives "Main", and so does "[Main" without its bracket. "[]" is a header with an
// empty name, which differs from nullopt, the answer for an ordinary line.
std::optional<QString> TIniDocument::SectionHeader(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('['))) return std::nullopt;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    return (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
}

// Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". The value is left untrimmed.
// After a false result the outputs must not be used, as key may already have been overwritten.
bool TIniDocument::SplitKeyLine(const QString &line, QString &key, QString &value)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return false;
    key = line.left(equals).trimmed();
    if (key.startsWith(QLatin1Char(';'))) return false;  // a comment that happens to hold "="
    value = line.mid(equals + 1);
    return true;
}

QString TIniDocument::UnquoteValue(const QString &raw)
{
    const QString value = raw.trimmed();
    // With fewer than two characters a lone quote would match itself as both ends. Blanks inside
    // the quotes survive, because trimming happens before they are removed.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

qsizetype TIniDocument::FindSection(const QString &section, qsizetype from) const
{
    for (qsizetype i = from; i < Lines.size(); ++i) {
        const auto header = SectionHeader(Lines[i]);
        if (header && SameName(*header, section)) return i;
    }
    return -1;
}

// The result is exclusive: the index of the next header, or the number of lines for the last
// section.
qsizetype TIniDocument::SectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < Lines.size() && !SectionHeader(Lines[i])) ++i;
    return i;
}

qsizetype TIniDocument::FindKey(qsizetype header, const QString &key) const
{
    const qsizetype end = SectionEnd(header);
    QString name, value;
    for (qsizetype i = header + 1; i < end; ++i)
        if (SplitKeyLine(Lines[i], name, value) && SameName(name, key)) return i;
    return -1;
}

// A missing key gives nullopt, while "key=" gives an empty string.
std::optional<QString> TIniDocument::Read(const QString &section, const QString &key) const
{
    const auto raw = ReadRaw(section, key);
    if (!raw) return std::nullopt;
    return UnquoteValue(*raw);
}

std::optional<QString> TIniDocument::ReadRaw(const QString &section, const QString &key) const
{
    // Only the first section of that name is searched; a key that stands only in a later one of
    // the same name is not found.
    const qsizetype header = FindSection(section);
    if (header < 0) return std::nullopt;
    const qsizetype line = FindKey(header, key);
    if (line < 0) return std::nullopt;
    QString name, value;
    SplitKeyLine(Lines[line], name, value);
    return value.trimmed();
}

void TIniDocument::Write(const QString &section, const QString &key, const QString &value)
{
    // The value is stored as given. Since reading trims and unquotes, a caller who needs outer
    // blanks or quotes kept must add an enclosing pair.
    const QString newLine = key + QLatin1Char('=') + value;
    const qsizetype header = FindSection(section);
    if (header < 0) {
        Lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        Lines.append(newLine);
        return;
    }
    const qsizetype line = FindKey(header, key);
    if (line >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling.
        Lines[line] = newLine;
        return;
    }
    // After the section's last non-blank line, so the blank line before the next section stays.
    qsizetype insertAt = SectionEnd(header);
    while (insertAt > header + 1 && Lines[insertAt - 1].trimmed().isEmpty()) --insertAt;
    // For "[A]", "x=1", "", "[B]" the section ends at 3, the blank line moves that back to 2, and
    // the new line goes directly below "x=1".
    Lines.insert(insertAt, newLine);
}

bool TIniDocument::DeleteKey(const QString &section, const QString &key)
{
    bool removed = false;
    // Removals happen below the header, so its index stays right and the search can go on from the
    // line after it.
    for (qsizetype header = FindSection(section); header >= 0; header = FindSection(section, header + 1)) {
        qsizetype line;
        // Searches again after each removal because the lines behind it have moved up; this also
        // catches a key that occurs twice.
        while ((line = FindKey(header, key)) >= 0) {
            Lines.removeAt(line);
            removed = true;
        }
    }
    return removed;
}

bool TIniDocument::EraseSection(const QString &section)
{
    bool removed = false;
    qsizetype header;
    // Starts from the top each time, since removing lines shifts the rest. Each round removes at
    // least the header, so the loop ends.
    while ((header = FindSection(section)) >= 0) {
        const qsizetype end = SectionEnd(header);
        Lines.remove(header, end - header);
        removed = true;
    }
    return removed;
}

void TIniDocument::AddSection(const QString &section)
{
    if (!HasSection(section)) Lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
}

bool TIniDocument::HasSection(const QString &section) const { return FindSection(section) >= 0; }

QStringList TIniDocument::SectionNames() const
{
    QStringList names;
    for (const QString &line : Lines) {
        const auto header = SectionHeader(line);
        // Ignores case as the lookups do: "[Main]" followed by "[MAIN]" is listed once, as "Main".
        if (header && !names.contains(*header, Qt::CaseInsensitive)) names.append(*header);
    }
    return names;
}

QStringList TIniDocument::KeyNames(const QString &section) const
{
    QStringList names;
    const qsizetype header = FindSection(section);
    if (header < 0) return names;
    // Stops at the end of the first matching section, so the names listed are those Read can find.
    // Comment lines holding "=" are left out by SplitKeyLine.
    const qsizetype end = SectionEnd(header);
    QString name, value;
    for (qsizetype i = header + 1; i < end; ++i)
        if (SplitKeyLine(Lines[i], name, value) && !names.contains(name, Qt::CaseInsensitive)) names.append(name);
    return names;
}
