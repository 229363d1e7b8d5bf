#include "PasswordCodec.h"

namespace PasswordCodec {

namespace {

struct Pair
{
    const char *plain;
    const char *stored;
};

// Digits and letters, each stored as two full-width characters: a mark out
// of ＃＄％＆ and a full-width digit. A typed password is turned to half-width
// before it is compared, so these characters never stand for themselves, and
// since marks and digits are disjoint a pair can only match where it was put.
const Pair CodeTable[36] = {
    {"0", "＃０"}, {"1", "＃１"}, {"2", "＃２"}, {"3", "＃３"}, {"4", "＃４"}, {"5", "＃５"},
    {"6", "＃６"}, {"7", "＃７"}, {"8", "＃８"}, {"9", "＃９"}, {"a", "＄０"}, {"b", "＄１"},
    {"c", "＄２"}, {"d", "＄３"}, {"e", "＄４"}, {"f", "＄５"}, {"g", "＄６"}, {"h", "＄７"},
    {"i", "＄８"}, {"j", "＄９"}, {"k", "％０"}, {"l", "％１"}, {"m", "％２"}, {"n", "％３"},
    {"o", "％４"}, {"p", "％５"}, {"q", "％６"}, {"r", "％７"}, {"s", "％８"}, {"t", "％９"},
    {"u", "＆０"}, {"v", "＆１"}, {"w", "＆２"}, {"x", "＆３"}, {"y", "＆４"}, {"z", "＆５"},
};

} // namespace

bool isLegacy(const QString &stored)
{
    return !stored.isEmpty() && !stored.startsWith(QLatin1String("$argon2"));
}

QString decode(const QString &stored)
{
    QString text = stored;
    for (const Pair &p : CodeTable)
        text.replace(QString::fromUtf8(p.stored), QString::fromUtf8(p.plain), Qt::CaseInsensitive);
    return text;
}

} // namespace PasswordCodec
