#include "Profile.h"

#include "AtomicFile.h"
#include "TextCodec.h"

#include <QFile>

#include <optional>

namespace {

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

std::optional<KeyLine> keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return std::nullopt;
    return KeyLine{key, line.mid(eq + 1).trimmed()};
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Line range [begin, end) of the first section with that name, the header
// line included; begin == -1 when the section is absent.
struct SectionRange
{
    qsizetype begin = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QStringList &lines, const QString &section)
{
    SectionRange r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name)
            continue;
        if (r.begin >= 0) {
            r.end = i;
            return r;
        }
        if (same(*name, section))
            r.begin = i;
    }
    if (r.begin >= 0)
        r.end = lines.size();
    return r;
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

QStringList Profile::loadLines() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = TextCodec::decode(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool Profile::saveLines(const QStringList &lines) const
{
    QString text;
    for (const QString &l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    return AtomicFile::write(m_path, TextCodec::encode(text));
}

QString Profile::read(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    if (r.begin < 0)
        return defaultValue;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(lines[i]);
        if (kv && same(kv->key, key))
            return kv->value;
    }
    return defaultValue;
}

bool Profile::contains(const QString &section, const QString &key) const
{
    const QString marker = QStringLiteral("\x01\x02");
    return read(section, key, marker) != marker;
}

bool Profile::write(const QString &section, const QString &key, const QString &value)
{
    const QString s = singleLine(section);
    const QString k = singleLine(key);
    const QString v = singleLine(value);
    QStringList lines = loadLines();
    const SectionRange r = findSection(lines, s);
    if (r.begin < 0) {
        lines.append(QLatin1Char('[') + s + QLatin1Char(']'));
        lines.append(k + QLatin1Char('=') + v);
        return saveLines(lines);
    }
    qsizetype lastContent = r.begin;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(lines[i]);
        if (kv && same(kv->key, k)) {
            lines[i] = kv->key + QLatin1Char('=') + v;
            return saveLines(lines);
        }
        if (!lines[i].trimmed().isEmpty())
            lastContent = i;
    }
    lines.insert(lastContent + 1, k + QLatin1Char('=') + v);
    return saveLines(lines);
}

bool Profile::deleteKey(const QString &section, const QString &key)
{
    QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    if (r.begin < 0)
        return true;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(lines[i]);
        if (kv && same(kv->key, key)) {
            lines.removeAt(i);
            return saveLines(lines);
        }
    }
    return true;
}

bool Profile::deleteSection(const QString &section)
{
    QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    if (r.begin < 0)
        return true;
    lines.remove(r.begin, r.end - r.begin);
    return saveLines(lines);
}

QStringList Profile::sectionNames() const
{
    QStringList names;
    for (const QString &l : loadLines()) {
        if (const auto name = sectionOf(l); name && !name->isEmpty())
            names.append(*name);
    }
    return names;
}

QStringList Profile::keyNames(const QString &section) const
{
    const QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    QStringList keys;
    if (r.begin < 0)
        return keys;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        if (const auto kv = keyOf(lines[i]))
            keys.append(kv->key);
    }
    return keys;
}

QList<Profile::Section> Profile::outline() const
{
    const QStringList lines = loadLines();
    QList<Section> sections;
    for (const QString &l : lines) {
        if (const auto name = sectionOf(l)) {
            sections.append(Section{*name, {}});
            continue;
        }
        if (sections.isEmpty())
            continue;
        if (const auto kv = keyOf(l))
            sections.last().keys.append(kv->key);
    }
    return sections;
}

bool Profile::renameSection(const QString &section, const QString &newName)
{
    QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    if (r.begin < 0)
        return false;
    lines[r.begin] = QLatin1Char('[') + singleLine(newName) + QLatin1Char(']');
    return saveLines(lines);
}

namespace {
// Line index of a key inside a section's range, -1 when absent.
qsizetype findKey(const QStringList &lines, const SectionRange &r, const QString &key)
{
    if (r.begin < 0)
        return -1;
    for (qsizetype i = r.begin + 1; i < r.end; ++i) {
        const auto kv = keyOf(lines[i]);
        if (kv && same(kv->key, key))
            return i;
    }
    return -1;
}
} // namespace

bool Profile::renameKey(const QString &section, const QString &key, const QString &newKey)
{
    QStringList lines = loadLines();
    const qsizetype i = findKey(lines, findSection(lines, section), key);
    if (i < 0)
        return false;
    // The stored value stays exactly as it was, only the name changes.
    lines[i] = singleLine(newKey) + QLatin1Char('=') + lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1);
    return saveLines(lines);
}

QString Profile::sectionText(const QString &section) const
{
    const QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    QString text;
    for (qsizetype i = r.begin; r.begin >= 0 && i < r.end; ++i)
        text += lines[i] + QStringLiteral("\r\n");
    return text;
}

QString Profile::keyLine(const QString &section, const QString &key) const
{
    const QStringList lines = loadLines();
    const qsizetype i = findKey(lines, findSection(lines, section), key);
    return i < 0 ? QString() : lines[i];
}

bool Profile::moveSection(const QString &section, const QString &beforeSection)
{
    QStringList lines = loadLines();
    const SectionRange r = findSection(lines, section);
    if (r.begin < 0)
        return false;
    const QStringList moved = lines.mid(r.begin, r.end - r.begin);
    lines.remove(r.begin, r.end - r.begin);
    qsizetype at = lines.size();
    if (!beforeSection.isEmpty()) {
        const SectionRange anchor = findSection(lines, beforeSection);
        if (anchor.begin < 0)
            return false;
        at = anchor.begin;
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        lines.insert(at + i, moved[i]);
    return saveLines(lines);
}

bool Profile::moveKey(const QString &fromSection, const QString &key, const QString &toSection,
                      const QString &anchorKey, bool after)
{
    QStringList lines = loadLines();
    const qsizetype from = findKey(lines, findSection(lines, fromSection), key);
    if (from < 0)
        return false;
    const QString line = lines.takeAt(from);
    const qsizetype anchor = findKey(lines, findSection(lines, toSection), anchorKey);
    if (anchor < 0)
        return false;
    lines.insert(after ? anchor + 1 : anchor, line);
    return saveLines(lines);
}
