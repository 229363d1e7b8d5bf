/*
 * Reads the whole INI file into a list of Line records, each holding its raw bytes, its line end
 * and its decoded text, and edits that list. Every change loads the file afresh, finds the section
 * with findSection and the key with keyOf or findKey, alters only the lines involved and saves the
 * whole list back through AtomicFile. Matching goes by decoded text, compared case-insensitively
 * against the safeName form. save() writes the stored bytes, so untouched lines come back
 * unchanged. A failed save, or a delete on a file that exists but could not be read, goes through
 * failed(), which sets m_failed and calls the handler.
 */
#include "Profile.h"

#include "AtomicFile.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Gb18030Bom("\x84\x31\x95\x33");
const QByteArray CrLf("\r\n");

// The name of a section header line, or nothing for other lines.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return t.mid(1).trimmed();
    return t.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

// A key line has "=" and a nonempty key before it that does not start with ";". The split is at
// the first "=", so "a=b=c" gives the value "b=c".
std::optional<KeyLine> keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return std::nullopt;
    // Only half-width blanks around a value are dropped, as the private
    // profile does: a full-width space is text (a paragraph's indent).
    QStringView value = QStringView(line).mid(eq + 1);
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (!value.isEmpty() && blank(value.front()))
        value = value.mid(1);
    while (!value.isEmpty() && blank(value.back()))
        value.chop(1);
    return KeyLine{key, value.toString()};
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name asked for matches the name in the file in its safe form.
bool sameName(const QString &inFile, const QString &asked)
{
    return same(inFile, Profile::safeName(asked));
}

// A value or key holding a line break would split into lines of its own and
// could forge keys or sections: line breaks never reach the file.
QString singleLine(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

} // namespace

Profile::Profile(QString path)
    : m_path(std::move(path))
{
}

QString Profile::safeName(const QString &name)
{
    QString n = singleLine(name);
    n.replace(QLatin1Char('['), QChar(0xFF3B));
    n.replace(QLatin1Char(']'), QChar(0xFF3D));
    n.replace(QLatin1Char('='), QChar(0xFF1D));
    // The parser trims a line before it looks for a comment.
    qsizetype i = 0;
    // A ";" makes the line a comment only when it comes first after leading blanks. A ";" later in
    // the name is left as it is.
    while (i < n.size() && n[i].isSpace())
        ++i;
    if (i < n.size() && n[i] == QLatin1Char(';'))
        n[i] = QChar(0xFF1B);
    return n;
}

Profile::Content Profile::load() const
{
    Content c;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file gives empty content with unreadable false, so a later write creates it. A
        // file that is there but cannot be opened is marked unreadable, and save() refuses to
        // replace it.
        c.unreadable = QFileInfo::exists(m_path);
        return c;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        c.unreadable = true;
        return c;
    }
    if (bytes.startsWith(Utf8Bom)) {
        c.bom = Utf8Bom;
        c.utf8 = true;
    } else if (bytes.startsWith(Gb18030Bom)) {
        c.bom = Gb18030Bom;
    }
    // The mark is taken off the bytes but kept in c.bom, so save() writes it back unchanged.
    bytes.remove(0, c.bom.size());
    // One decoder for every line: opening one per line costs more than the
    // decoding itself on a file of thousands of lines.
    QStringDecoder gb18030("GB18030");
    // Lines end at CR LF, a lone LF or a lone CR; each keeps its own end.
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype i = start;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        Line line;
        line.bytes = bytes.mid(start, i - start);
        // A last line without a line end keeps end empty, and save() uses that to leave it without
        // one.
        if (i < n) {
            // CR followed by LF is one two-byte end. A CR at the very end of the data, or before
            // any other byte, ends the line by itself.
            const qsizetype endLength = bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n' ? 2 : 1;
            line.end = bytes.mid(i, endLength);
            i += endLength;
        }
        if (c.utf8) {
            line.text = QString::fromUtf8(line.bytes);
        } else {
            line.text = gb18030.decode(line.bytes);
            // Resetting keeps a multi-byte sequence cut off at one line's end from joining the
            // next line's bytes.
            gb18030.resetState();
        }
        c.lines.append(line);
        start = i;
    }
    return c;
}

// New text is encoded like the rest of the file: as UTF-8 when the file had that mark, otherwise
// through TextCodec.
QByteArray Profile::Content::encode(const QString &text) const
{
    return utf8 ? text.toUtf8() : TextCodec::encode(text);
}

bool Profile::save(const Content &c) const
{
    // New lines end like the file's first line (CR LF in a new file).
    QByteArray end = CrLf;
    for (const Line &l : c.lines) {
        if (!l.end.isEmpty()) {
            end = l.end;
            break;
        }
    }
    QByteArray out = c.bom;
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        const Line &l = c.lines[i];
        out += l.bytes;
        // Only a last line read without an end stays without one.
        out += l.end.isEmpty() && (i + 1 < c.lines.size() || l.added) ? end : l.end;
    }
    // An unreadable file is never replaced, so a change cannot erase settings that a read error
    // only hid.
    if (c.unreadable || !AtomicFile::write(m_path, out))
        return failed();
    return true;
}

bool Profile::failed() const
{
    // m_failed is mutable so that the const save() can record a failure. Nothing clears it
    // afterwards.
    m_failed = true;
    if (m_failureHandler)
        m_failureHandler(m_path);
    return false;
}

bool Profile::isUnusable() const
{
    const QFileInfo info(m_path);
    if (info.isDir())
        return true;
    // A link to nothing is written through when its target's folder exists.
    return info.isSymLink() && !info.exists() && !QFileInfo(info.symLinkTarget()).absoluteDir().exists();
}

namespace {

// Line range [begin, end) of the first section with that name, the header
// line included; begin == -1 when the section is absent.
struct SectionRange
{
    qsizetype begin = -1;
    qsizetype end = -1;
};

template<typename Lines>
SectionRange findSection(const Lines &lines, const QString &section)
{
    SectionRange r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i].text);
        if (!name)
            continue;
        if (r.begin >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(*name, section))
            r.begin = i;
    }
    if (r.begin >= 0)
        r.end = lines.size();
    return r;
}

} // namespace

// A missing file, section or key gives defaultValue. The first matching key in the section wins.
QString Profile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Content c = load();
    const SectionRange r = findSection(c.lines, section);
    if (r.begin < 0)
        return defaultValue;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(c.lines[i].text);
        if (kv && sameName(kv->key, key))
            return kv->value;
    }
    return defaultValue;
}

bool Profile::contains(const QString &section, const QString &key) const
{
    // read returns the marker only when no key matched, unless a stored value equals it.
    const QString marker = QStringLiteral("\x01\x02");
    return read(section, key, marker) != marker;
}

bool Profile::write(const QString &section, const QString &key, const QString &value)
{
    // The names and the value are made safe before loading, so nothing in them can add a line
    // break or a structural character to the file.
    const QString s = safeName(section);
    const QString k = safeName(key);
    const QString v = singleLine(value);
    Content c = load();
    // Added lines carry no line end of their own and are marked added. save() therefore ends them
    // with the file's line end even when they come last.
    auto newLine = [&](const QString &text) { return Line{c.encode(text), QByteArray(), text, true}; };
    const SectionRange r = findSection(c.lines, s);
    // An absent section is appended at the end of the file, its header followed by the new key.
    if (r.begin < 0) {
        c.lines.append(newLine(QLatin1Char('[') + s + QLatin1Char(']')));
        c.lines.append(newLine(k + QLatin1Char('=') + v));
        return save(c);
    }
    // lastContent tracks the last nonblank line of the section. A new key goes right after it,
    // ahead of the blank lines before the next header. In a section of only blanks, it goes right
    // under the header.
    qsizetype lastContent = r.begin;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        Line &line = c.lines[i];
        const auto kv = keyOf(line.text);
        if (kv && sameName(kv->key, k)) {
            // The key's own bytes stay as they are; only the value is new.
            line.bytes = line.bytes.left(line.bytes.indexOf('=') + 1) + c.encode(v);
            // The text keeps the trimmed key, which is all that later matching in this load looks
            // at.
            line.text = kv->key + QLatin1Char('=') + v;
            return save(c);
        }
        if (!line.text.trimmed().isEmpty())
            lastContent = i;
    }
    c.lines.insert(lastContent + 1, newLine(k + QLatin1Char('=') + v));
    return save(c);
}

bool Profile::deleteKey(const QString &section, const QString &key)
{
    Content c = load();
    // A delete on a file that exists but could not be read counts as a failure, because the key
    // could not be looked for.
    if (c.unreadable)
        return failed();
    const SectionRange r = findSection(c.lines, section);
    // An absent section or key already meets the request, so the result is true and nothing is
    // written.
    if (r.begin < 0)
        return true;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(c.lines[i].text);
        if (kv && sameName(kv->key, key)) {
            // Only the first matching line is removed; a second line with that key in the section
            // stays.
            c.lines.removeAt(i);
            return save(c);
        }
    }
    return true;
}

bool Profile::deleteSection(const QString &section)
{
    Content c = load();
    if (c.unreadable)
        return failed();
    const SectionRange r = findSection(c.lines, section);
    if (r.begin < 0)
        return true;
    // The whole range goes: the header, its keys and any blank lines up to the next header.
    c.lines.remove(r.begin, r.end - r.begin);
    return save(c);
}

QStringList Profile::sectionNames() const
{
    QStringList names;
    for (const Line &l : load().lines) {
        // Headers with an empty name, such as "[]", are skipped. A repeated name appears once for
        // each header.
        if (const auto name = sectionOf(l.text); name && !name->isEmpty())
            names.append(*name);
    }
    return names;
}

QStringList Profile::keyNames(const QString &section) const
{
    const Content c = load();
    const SectionRange r = findSection(c.lines, section);
    QStringList keys;
    if (r.begin < 0)
        return keys;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        if (const auto kv = keyOf(c.lines[i].text))
            keys.append(kv->key);
    }
    return keys;
}

QList<Profile::Section> Profile::outline() const
{
    QList<Section> sections;
    for (const Line &l : load().lines) {
        if (const auto name = sectionOf(l.text)) {
            sections.append(Section{*name, {}});
            continue;
        }
        // Key lines before the first header belong to no section and are left out.
        if (sections.isEmpty())
            continue;
        if (const auto kv = keyOf(l.text))
            sections.last().keys.append(kv->key);
    }
    return sections;
}

bool Profile::renameSection(const QString &section, const QString &newName)
{
    Content c = load();
    const SectionRange r = findSection(c.lines, section);
    // A missing or unreadable file loads with no lines, so the section is not found and nothing is
    // written.
    if (r.begin < 0)
        return false;
    Line &header = c.lines[r.begin];
    header.text = QLatin1Char('[') + safeName(newName) + QLatin1Char(']');
    // The header is rebuilt from newName, so anything that followed "]" on that line is dropped.
    header.bytes = c.encode(header.text);
    return save(c);
}

namespace {
// Line index of a key inside a section's range, -1 when absent.
template<typename Lines>
qsizetype findKey(const Lines &lines, const SectionRange &r, const QString &key)
{
    if (r.begin < 0)
        return -1;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(lines[i].text);
        if (kv && sameName(kv->key, key))
            return i;
    }
    return -1;
}
} // namespace

bool Profile::renameKey(const QString &section, const QString &key, const QString &newKey)
{
    Content c = load();
    const qsizetype i = findKey(c.lines, findSection(c.lines, section), key);
    if (i < 0)
        return false;
    // The stored value stays exactly as it was, byte for byte; only the name changes.
    Line &line = c.lines[i];
    const QString name = safeName(newKey);
    // Bytes and text are both split at their first "=". For "Old = x" the line becomes the new
    // name followed by "= x", because the spaces before "=" went with the old name.
    line.bytes = c.encode(name) + line.bytes.mid(line.bytes.indexOf('='));
    line.text = name + line.text.mid(line.text.indexOf(QLatin1Char('=')));
    return save(c);
}

QString Profile::sectionText(const QString &section) const
{
    const Content c = load();
    const SectionRange r = findSection(c.lines, section);
    QString text;
    // Lines are rebuilt from decoded text with CR LF, whatever ends the file uses. The begin check
    // in the condition gives an empty string for an absent section.
    for (qsizetype i = r.begin; r.begin >= 0 && i < r.end; ++i)
        text += c.lines[i].text + QStringLiteral("\r\n");
    return text;
}

QString Profile::keyLine(const QString &section, const QString &key) const
{
    const Content c = load();
    const qsizetype i = findKey(c.lines, findSection(c.lines, section), key);
    // The line's decoded text is returned untrimmed, just as it was read.
    return i < 0 ? QString() : c.lines[i].text;
}

bool Profile::moveSection(const QString &section, const QString &beforeSection)
{
    Content c = load();
    const SectionRange r = findSection(c.lines, section);
    if (r.begin < 0)
        return false;
    // The lines are copied out before the removal, because the removal shifts every later index.
    const QList<Line> moved = c.lines.mid(r.begin, r.end - r.begin);
    c.lines.remove(r.begin, r.end - r.begin);
    qsizetype at = c.lines.size();
    if (!beforeSection.isEmpty()) {
        // The anchor is looked up after the removal, so its index already accounts for the lines
        // taken out. When the anchor is absent, the function returns false and the file is left
        // unwritten.
        const SectionRange anchor = findSection(c.lines, beforeSection);
        if (anchor.begin < 0)
            return false;
        at = anchor.begin;
    }
    // Inserting at consecutive positions keeps the moved lines in their original order.
    for (qsizetype i = 0; i < moved.size(); ++i)
        c.lines.insert(at + i, moved[i]);
    return save(c);
}

bool Profile::moveKey(const QString &fromSection, const QString &key, const QString &toSection,
                      const QString &anchorKey, bool after)
{
    Content c = load();
    const qsizetype from = findKey(c.lines, findSection(c.lines, fromSection), key);
    if (from < 0)
        return false;
    // The line is taken out first, so the anchor's index is found in the list without it. Within
    // one section, an anchor that came after the key has moved up by one.
    const Line line = c.lines.takeAt(from);
    const qsizetype anchor = findKey(c.lines, findSection(c.lines, toSection), anchorKey);
    if (anchor < 0)
        return false;
    c.lines.insert(after ? anchor + 1 : anchor, line);
    return save(c);
}
