#include "XlsWriter.h"

#include "AtomicFile.h"
#include "LazyLibrary.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <type_traits>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

namespace {

// Record types of the BIFF8 stream.
enum : quint16 {
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFont = 0x0031,
    RecContinue = 0x003C,
    RecWindow1 = 0x003D,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMms = 0x00C1,
    RecInterfaceHdr = 0x00E1,
    RecInterfaceEnd = 0x00E2,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecExtSst = 0x00FF,
    RecTabId = 0x013D,
    RecDsf = 0x0161,
    RecDimensions = 0x0200,
    RecBlank = 0x0201,
    RecWindow2 = 0x023E,
    RecStyle = 0x0293,
    RecBof = 0x0809,
};

// Largest body of one record; longer data goes on in CONTINUE records.
constexpr int MaxBody = 8224;
constexpr quint16 UnicodeCodePage = 1200;
constexpr int StyleXfs = 15;      // XF 0..14: the built-in cell styles
constexpr int DefaultCellXf = 15; // XF 15: cells without a format
constexpr int DefaultFonts = 5;   // FONT records written for the default font

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

void patch32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

void record(QByteArray &stream, quint16 type, const QByteArray &body)
{
    put16(stream, type);
    put16(stream, quint16(body.size()));
    stream.append(body);
}

// Characters below U+0100 are stored one byte each ("compressed"), any
// other text as UTF-16LE.
bool fitsCompressed(const QString &s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

void putChars(QByteArray &b, const QString &s, bool compressed)
{
    for (QChar c : s) {
        if (compressed)
            b.append(char(c.unicode()));
        else
            put16(b, c.unicode());
    }
}

// A string with an 8-bit length (sheet and font names).
void putShortString(QByteArray &b, const QString &s)
{
    const bool compressed = fitsCompressed(s);
    b.append(char(s.size()));
    b.append(char(compressed ? 0 : 1));
    putChars(b, s, compressed);
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}

QByteArray xf(quint16 font, bool style, bool wrap, quint8 usedAttributes)
{
    QByteArray b;
    put16(b, font);
    put16(b, 0);                                  // number format: General
    put16(b, style ? 0xFFF5 : 0x0001);           // locked; a style has no parent
    b.append(char(0x20 | (wrap ? 0x08 : 0x00))); // bottom aligned, wrapped or not
    b.append(char(0));                            // no rotation
    b.append(char(0));                            // no indent
    b.append(char(usedAttributes));
    put32(b, 0);                                  // no borders
    put32(b, 0);
    put16(b, 0x20C0);                             // automatic pattern colours
    return b;
}

QByteArray font(const QString &name, int points)
{
    QByteArray b;
    put16(b, quint16(std::clamp(points, 1, 409) * 20)); // twips
    put16(b, 0);
    put16(b, 0x7FFF);                                   // automatic colour
    put16(b, 400);                                      // normal weight
    put16(b, 0);
    b.append(char(0));                                  // no underline
    b.append(char(0));
    b.append(char(fitsCompressed(name) ? 0 : 134));     // GB2312 character set for a Chinese face
    b.append(char(0));
    putShortString(b, name);
    return b;
}

// The shared string table, split into CONTINUE records as it grows: a
// string's length and option byte never part, and characters cut at a
// record boundary go on after one option byte in the next record. Every
// dsst-th string's place is noted for EXTSST.
class SstWriter
{
public:
    SstWriter(QByteArray &stream, quint32 total, const QStringList &strings)
        : m_stream(stream)
    {
        m_dsst = std::max<int>(8, (int(strings.size()) + 127) / 128);
        QByteArray head;
        put32(head, total);
        put32(head, quint32(strings.size()));
        begin(RecSst);
        m_body.append(head);
        for (int i = 0; i < strings.size(); ++i)
            add(strings[i], i % m_dsst == 0);
        finish();
    }

    QByteArray extSst() const
    {
        QByteArray b;
        put16(b, quint16(m_dsst));
        for (const auto &[position, offset] : m_buckets) {
            put32(b, position);
            put16(b, offset);
            put16(b, 0);
        }
        return b;
    }

private:
    void begin(quint16 type)
    {
        m_type = type;
        m_body.clear();
    }
    void finish()
    {
        record(m_stream, m_type, m_body);
        m_body.clear();
    }
    int room() const { return MaxBody - int(m_body.size()); }

    void add(const QString &s, bool noted)
    {
        const bool compressed = fitsCompressed(s);
        const int width = compressed ? 1 : 2;
        // The header and at least the first character stay together.
        if (room() < 3 + (s.isEmpty() ? 0 : width)) {
            finish();
            begin(RecContinue);
        }
        if (noted) {
            const int offset = 4 + int(m_body.size());
            m_buckets.append({quint32(m_stream.size() + offset), quint16(offset)});
        }
        put16(m_body, quint16(s.size()));
        m_body.append(char(compressed ? 0 : 1));
        int done = 0;
        while (done < s.size()) {
            int n = std::min<int>(int(s.size()) - done, room() / width);
            if (n == 0) {
                finish();
                begin(RecContinue);
                m_body.append(char(compressed ? 0 : 1));
                continue;
            }
            putChars(m_body, s.mid(done, n), compressed);
            done += n;
        }
    }

    QByteArray &m_stream;
    QByteArray m_body;
    quint16 m_type = RecSst;
    int m_dsst = 8;
    QList<std::pair<quint32, quint16>> m_buckets;
};

// libgsf (and the GLib it brings) is opened the first time a workbook is
// written, not when the program starts: its loading and symbol binding were
// a part of every start, for a command used now and then.
struct Gsf
{
    decltype(&gsf_init) init = nullptr;
    decltype(&gsf_output_memory_new) outputMemoryNew = nullptr;
    decltype(&gsf_outfile_msole_new) outfileMsoleNew = nullptr;
    decltype(&gsf_outfile_new_child) outfileNewChild = nullptr;
    decltype(&gsf_output_write) outputWrite = nullptr;
    decltype(&gsf_output_close) outputClose = nullptr;
    decltype(&gsf_output_is_closed) outputIsClosed = nullptr;
    decltype(&gsf_output_size) outputSize = nullptr;
    decltype(&gsf_output_memory_get_bytes) outputMemoryGetBytes = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
};

// The library, initialised; null when it cannot be opened (the export then
// fails with its message instead of the program failing to start).
const Gsf *gsf()
{
    static const std::optional<Gsf> loaded = []() -> std::optional<Gsf> {
        static LazyLibrary library(QStringLiteral("gsf-1"), 114);
        if (!library.open())
            return std::nullopt;
        Gsf g;
        library.bind(g.init, "gsf_init");
        library.bind(g.outputMemoryNew, "gsf_output_memory_new");
        library.bind(g.outfileMsoleNew, "gsf_outfile_msole_new");
        library.bind(g.outfileNewChild, "gsf_outfile_new_child");
        library.bind(g.outputWrite, "gsf_output_write");
        library.bind(g.outputClose, "gsf_output_close");
        library.bind(g.outputIsClosed, "gsf_output_is_closed");
        library.bind(g.outputSize, "gsf_output_size");
        library.bind(g.outputMemoryGetBytes, "gsf_output_memory_get_bytes");
        library.bind(g.objectUnref, "g_object_unref"); // GObject's, found through libgsf's own dependencies
        if (!library.complete())
            return std::nullopt;
        g.init();
        return g;
    }();
    return loaded ? &*loaded : nullptr;
}

} // namespace

XlsWriter::XlsWriter() = default;
XlsWriter::~XlsWriter() = default;

void XlsWriter::setDefaultFont(const QString &name, int points)
{
    if (!name.isEmpty())
        m_fontName = name.left(255);
    if (points > 0)
        m_fontPoints = points;
}

XlsSheet *XlsWriter::addSheet(const QString &name)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    if (name.isEmpty() || name.size() > 31 || std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); }))
        return nullptr;
    for (const auto &s : m_sheets) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return nullptr;
    }
    m_sheets.push_back(std::unique_ptr<XlsSheet>(new XlsSheet(name)));
    return m_sheets.back().get();
}

XlsSheet *XlsWriter::sheet(int index) const
{
    return index >= 0 && index < sheetCount() ? m_sheets[index].get() : nullptr;
}

XlsSheet *XlsWriter::sheetByName(const QString &name) const
{
    for (const auto &s : m_sheets) {
        if (s->name() == name)
            return s.get();
    }
    return nullptr;
}

XlsFont *XlsWriter::addFont()
{
    // FONT indices skip 4; the default font takes 0..3 and 5.
    const int index = DefaultFonts + 1 + int(m_fonts.size());
    m_fonts.push_back(std::unique_ptr<XlsFont>(new XlsFont(m_fontPoints, index)));
    return m_fonts.back().get();
}

XlsFormat *XlsWriter::addFormat()
{
    m_formats.push_back(std::unique_ptr<XlsFormat>(new XlsFormat(DefaultCellXf + 1 + int(m_formats.size()))));
    return m_formats.back().get();
}

bool XlsSheet::writeStr(int row, int column, const QString &text, XlsFormat *format)
{
    if (row < 0 || row >= XlsWriter::MaxRows || column < 0 || column >= XlsWriter::MaxColumns)
        return false;
    QString t = text;
    if (t.size() > XlsWriter::MaxCellText) {
        t.truncate(XlsWriter::MaxCellText);
        if (t.back().isHighSurrogate())
            t.chop(1);
    }
    m_cells.push_back(Cell{row, column, t, format});
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
    return true;
}

QByteArray XlsWriter::workbookStream() const
{
    // Cells in row order, the last write to a cell winning; strings numbered
    // in the order of first use.
    QList<std::vector<const XlsSheet::Cell *>> sheetCells;
    QStringList strings;
    QHash<QString, int> stringIndex;
    quint32 labels = 0;
    for (const auto &s : m_sheets) {
        std::vector<const XlsSheet::Cell *> cells;
        cells.reserve(s->m_cells.size());
        for (const auto &c : s->m_cells)
            cells.push_back(&c);
        std::stable_sort(cells.begin(), cells.end(), [](auto *a, auto *b) {
            return a->row != b->row ? a->row < b->row : a->column < b->column;
        });
        std::vector<const XlsSheet::Cell *> unique;
        unique.reserve(cells.size());
        for (auto *c : cells) {
            if (!unique.empty() && unique.back()->row == c->row && unique.back()->column == c->column)
                unique.back() = c;
            else
                unique.push_back(c);
        }
        for (auto *c : unique) {
            if (c->text.isEmpty())
                continue;
            ++labels;
            if (!stringIndex.contains(c->text)) {
                stringIndex.insert(c->text, int(strings.size()));
                strings << c->text;
            }
        }
        sheetCells << unique;
    }

    QByteArray g;
    record(g, RecBof, bof(0x0005));
    {
        QByteArray b;
        put16(b, UnicodeCodePage);
        record(g, RecInterfaceHdr, b);
    }
    record(g, RecMms, QByteArray(2, '\0'));
    record(g, RecInterfaceEnd, {});
    {
        QByteArray b;
        put16(b, UnicodeCodePage);
        record(g, RecCodePage, b);
    }
    record(g, RecDsf, QByteArray(2, '\0'));
    {
        QByteArray b;
        for (int i = 0; i < sheetCount(); ++i)
            put16(b, quint16(i + 1));
        record(g, RecTabId, b);
    }
    {
        QByteArray b;
        for (quint16 v : {0, 0, 0x25BC, 0x1572, 0x0038, 0, 0, 1, 0x0258})
            put16(b, v);
        record(g, RecWindow1, b);
    }
    record(g, RecDateMode, QByteArray(2, '\0'));
    for (int i = 0; i < DefaultFonts; ++i)
        record(g, RecFont, font(m_fontName, m_fontPoints));
    for (const auto &f : m_fonts)
        record(g, RecFont, font(m_fontName, f->size()));
    for (int i = 0; i < StyleXfs; ++i)
        record(g, RecXf, xf(0, true, false, i == 0 ? 0x00 : 0xF4));
    record(g, RecXf, xf(0, false, false, 0x00));
    for (const auto &f : m_formats)
        record(g, RecXf, xf(quint16(f->font() ? f->font()->m_index : 0), false, f->wrap(), 0xFC));
    {
        QByteArray b;
        put16(b, 0x8000); // built-in style on XF 0
        b.append(char(0)); // "Normal"
        b.append(char(0xFF));
        record(g, RecStyle, b);
    }
    QList<int> sheetOffsetAt;
    for (const auto &s : m_sheets) {
        QByteArray b;
        put32(b, 0); // patched below: where the sheet's BOF starts
        b.append(char(0)); // visible
        b.append(char(0)); // worksheet
        putShortString(b, s->name());
        sheetOffsetAt << int(g.size()) + 4;
        record(g, RecBoundSheet, b);
    }
    SstWriter sst(g, labels, strings);
    record(g, RecExtSst, sst.extSst());
    record(g, RecEof, {});

    QByteArray stream = g;
    for (int i = 0; i < sheetCount(); ++i) {
        patch32(stream, sheetOffsetAt[i], quint32(stream.size()));
        const XlsSheet &s = *m_sheets[i];
        record(stream, RecBof, bof(0x0010));
        {
            QByteArray b;
            put32(b, 0);
            put32(b, quint32(s.m_rows));
            put16(b, 0);
            put16(b, quint16(s.m_columns));
            put16(b, 0);
            record(stream, RecDimensions, b);
        }
        {
            QByteArray b;
            put16(b, i == 0 ? 0x06B6 : 0x00B6); // grid, headers, zeros; the first sheet selected
            for (quint16 v : {0, 0, 0x40, 0, 0, 0})
                put16(b, v);
            put32(b, 0);
            record(stream, RecWindow2, b);
        }
        for (const XlsSheet::Cell *c : sheetCells[i]) {
            QByteArray b;
            put16(b, quint16(c->row));
            put16(b, quint16(c->column));
            put16(b, quint16(c->format ? c->format->m_xf : DefaultCellXf));
            if (c->text.isEmpty()) {
                record(stream, RecBlank, b);
            } else {
                put32(b, quint32(stringIndex.value(c->text)));
                record(stream, RecLabelSst, b);
            }
        }
        record(stream, RecEof, {});
    }
    return stream;
}

QByteArray XlsWriter::toBytes() const
{
    if (m_sheets.empty())
        return {};
    const Gsf *g = gsf();
    if (!g)
        return {};
    const QByteArray stream = workbookStream();
    // The outputs are GObjects whose first member is their parent class, so
    // a pointer to one is a pointer to its base (what GSF_OUTPUT checks).
    GsfOutput *memory = g->outputMemoryNew();
    GsfOutfile *ole = g->outfileMsoleNew(memory);
    QByteArray out;
    bool ok = ole != nullptr;
    if (ok) {
        GsfOutput *workbook = g->outfileNewChild(ole, "Workbook", FALSE);
        ok = workbook && g->outputWrite(workbook, gsize(stream.size()), reinterpret_cast<const guint8 *>(stream.constData()));
        if (workbook) {
            ok = g->outputClose(workbook) && ok;
            g->objectUnref(workbook);
        }
        ok = g->outputClose(reinterpret_cast<GsfOutput *>(ole)) && ok;
        g->objectUnref(ole);
    }
    if (ok) {
        const guint8 *bytes = g->outputMemoryGetBytes(reinterpret_cast<GsfOutputMemory *>(memory));
        out = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(g->outputSize(memory)));
    }
    // Closing the compound file closes its sink as well.
    if (!g->outputIsClosed(memory))
        g->outputClose(memory);
    g->objectUnref(memory);
    return out;
}

bool XlsWriter::save(const QString &path, QString *error) const
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_sheets.empty())
        return fail(QStringLiteral("no sheet"));
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty())
        return fail(QStringLiteral("the workbook could not be built"));
    if (!AtomicFile::write(path, bytes))
        return fail(QStringLiteral("cannot write ") + path);
    return true;
}
