/*
 * Builds text dumps of DICOM objects for dump2dcm. header writes the patient, study and series
 * attributes shared by all of them. imageDump adds the pixel description and points Pixel Data at
 * a file. reportDump adds a root container under which report bodies are nested. codeItem,
 * contentItem, content, numItem and codeModifier compose those bodies: items are wrapped by
 * contentItem and then gathered into a sequence by content.
 */
#pragma once

// Dumps of the objects an ultrasound machine sends, for dump2dcm: pictures
// with their pixels in a file beside the dump, and structured reports built
// from content items as the report templates nest them.

#include <QString>

using namespace Qt::StringLiterals;

namespace {

inline QString header(const QString &sopClass, const QString &uid, const QString &name = u"张三"_s,
                      const QString &patientId = u"P7"_s, const QString &accession = u"ACC7"_s)
{
    // The multi-argument arg fills %1 to %5 in a single pass, so a name containing "%2" is not
    // expanded again. The accession is passed fourth to match %4, and the patient ID fifth.
    return u"(0008,0005) CS [ISO_IR 192]\n"
           "(0008,0016) UI [%1]\n"
           "(0008,0018) UI [%2]\n"
           "(0008,0020) DA [20261214]\n(0008,0030) TM [093000]\n"
           "(0008,0050) SH [%4]\n"
           "(0008,0060) CS [US]\n"
           "(0010,0010) PN [%3]\n"
           "(0010,0020) LO [%5]\n"
           "(0020,000d) UI [1.2.826.0.1.3680043.2.1545.77]\n"
           "(0020,000e) UI [1.2.826.0.1.3680043.2.1545.77.1]\n"_s.arg(sopClass, uid, name, accession, patientId);
}

// An uncompressed picture whose Pixel Data dump2dcm reads from `pixelFile`.
inline QString imageDump(const QString &uid, int columns, int rows, const QString &photometric, int samples, int bits,
                  const QString &pixelFile, const QString &extra = {}, int frames = 1)
{
    // The SOP class depends only on whether frames exceeds 1.
    QString d = header(frames > 1 ? u"1.2.840.10008.5.1.4.1.1.3.1"_s : u"1.2.840.10008.5.1.4.1.1.6.1"_s, uid);
    d += u"(0028,0002) US %1\n(0028,0004) CS [%2]\n"_s.arg(samples).arg(photometric);
    // Planar configuration 0, samples interleaved pixel by pixel, is written only for pictures
    // with more than one sample.
    if (samples > 1)
        d += u"(0028,0006) US 0\n"_s;
    if (frames > 1)
        d += u"(0028,0008) IS [%1]\n"_s.arg(frames);
    // %3 appears twice, so bits stored equals bits allocated, and the high bit is bits - 1. For
    // example, a 32×24 8-bit picture gives rows 24, columns 32, 8, 8 and 7.
    d += u"(0028,0010) US %1\n(0028,0011) US %2\n(0028,0100) US %3\n(0028,0101) US %3\n(0028,0102) US %4\n"
         "(0028,0103) US 0\n"_s.arg(rows).arg(columns).arg(bits).arg(bits - 1);
    d += extra;
    // More than 8 bits takes OW, otherwise OB. Anything in extra is placed before Pixel Data.
    d += u"(7fe0,0010) %1 =%2\n"_s.arg(bits > 8 ? u"OW"_s : u"OB"_s, pixelFile);
    return d;
}

inline QString codeItem(const QString &tag, const QString &value, const QString &scheme, const QString &meaning)
{
    // This makes a sequence holding one item with a code value, a scheme and a meaning, closed by
    // both an item delimiter and a sequence delimiter.
    return u"(%1) SQ\n(fffe,e000) na\n(0008,0100) SH [%2]\n(0008,0102) SH [%3]\n(0008,0104) LO [%4]\n"
           "(fffe,e00d) na\n(fffe,e0dd) na\n"_s.arg(tag, value, scheme, meaning);
}

inline QString contentItem(const QString &relation, const QString &type, const QString &body)
{
    // Only the item is closed here, so several items can be concatenated and then wrapped by
    // content.
    return u"(fffe,e000) na\n(0040,a010) CS [%1]\n(0040,a040) CS [%2]\n%3(fffe,e00d) na\n"_s.arg(relation, type, body);
}

inline QString content(const QString &items)
{
    return u"(0040,a730) SQ\n"_s + items + u"(fffe,e0dd) na\n"_s;
}

inline QString numItem(const QString &code, const QString &scheme, const QString &meaning, const QString &value,
                const QString &unit, const QString &modifiers = {})
{
    QString body = codeItem(u"0040,a043"_s, code, scheme, meaning);
    // The unit is used as both its code and its meaning, under the UCUM scheme, inside a one-item
    // measured-value sequence.
    body += u"(0040,a300) SQ\n(fffe,e000) na\n"_s + codeItem(u"0040,08ea"_s, unit, u"UCUM"_s, unit)
        + u"(0040,a30a) DS [%1]\n(fffe,e00d) na\n(fffe,e0dd) na\n"_s.arg(value);
    if (!modifiers.isEmpty())
        body += content(modifiers);
    return contentItem(u"CONTAINS"_s, u"NUM"_s, body);
}

inline QString codeModifier(const QString &name, const QString &nameScheme, const QString &value, const QString &valueScheme)
{
    // The name and the value each stand as their own meaning.
    return contentItem(u"HAS CONCEPT MOD"_s, u"CODE"_s,
                       codeItem(u"0040,a043"_s, name, nameScheme, name) + codeItem(u"0040,a168"_s, value, valueScheme, value));
}

inline QString reportDump(const QString &uid, const QString &body)
{
    // The body is expected to be a content sequence, nested under this root container.
    return header(u"1.2.840.10008.5.1.4.1.1.88.33"_s, uid) + u"(0040,a040) CS [CONTAINER]\n(0040,a050) CS [SEPARATE]\n"_s
        + codeItem(u"0040,a043"_s, u"125000"_s, u"DCM"_s, u"OB-GYN Ultrasound Procedure Report"_s) + body;
}

} // namespace
