/*
 * Lists the organs a conclusion can name and the body part of each. It finds which organs a line
 * names by plain substring search. The row order fixes the organ bit positions used by the
 * statistics and the order of the body parts.
 */
#include "OrganBodyParts.h"

#include "DiseaseLists.h"

using namespace Qt::StringLiterals;

namespace OrganBodyParts {

namespace {

// Boxes 33 and 34 take the effusion captions; every other box takes DiseaseLists::caption.
QString caption(int box)
{
    if (box == 33)
        return DiseaseLists::pleuralEffusionCaption();
    if (box == 34)
        return DiseaseLists::abdominalEffusionCaption();
    return DiseaseLists::caption(box);
}

// A row named after its single box takes the panel's own caption.
OrganPart row(const QString &organ, QList<int> boxes, QStringList words, const QString &part)
{
    // An empty organ name takes the caption of the first box; boxes.value(0) gives 0 when the list
    // is empty.
    return {organ.isEmpty() ? caption(boxes.value(0)) : organ, std::move(boxes), std::move(words), part};
}

} // namespace

const QList<OrganPart> &table()
{
    // Reordering rows moves the organ bits and may change the order of parts().
    static const QList<OrganPart> rows = {
        row(u"眼"_s, {1, 2}, {u"眼"_s, u"晶状体"_s, u"玻璃体"_s, u"视网膜"_s, u"脉络膜"_s}, u"眼部"_s),
        row({}, {4}, {u"甲状腺"_s}, u"颈部"_s),
        row(u"乳房"_s, {5, 6}, {u"乳"_s}, u"乳腺"_s),
        row({}, {7}, {u"心脏"_s, u"心包"_s, u"瓣"_s, u"室间隔"_s, u"房间隔"_s, u"左室"_s, u"右室"_s, u"左房"_s, u"右房"_s}, u"心脏"_s),
        row({}, {8}, {u"肝"_s}, u"腹部"_s),
        row({}, {9}, {u"胆"_s}, u"腹部"_s),
        row({}, {10}, {u"胰"_s}, u"腹部"_s),
        row({}, {11}, {u"脾"_s}, u"腹部"_s),
        row({}, {19}, {u"胃"_s}, u"腹部"_s),
        row({}, {20}, {u"肠"_s}, u"腹部"_s),
        row({}, {21}, {u"阑尾"_s}, u"腹部"_s),
        row({}, {34}, {u"腹腔"_s, u"腹水"_s}, u"腹部"_s),
        row(u"肾"_s, {12, 13}, {u"肾"_s, u"输尿管"_s}, u"泌尿系"_s),
        row({}, {14}, {u"膀胱"_s}, u"泌尿系"_s),
        row({}, {15}, {u"前列腺"_s}, u"男性生殖"_s),
        row({}, {16}, {u"精囊"_s}, u"男性生殖"_s),
        row(u"睾丸"_s, {17, 18}, {u"睾丸"_s, u"附睾"_s, u"精索"_s}, u"男性生殖"_s),
        row({}, {22}, {u"子宫"_s, u"宫颈"_s, u"宫腔"_s}, u"妇科"_s),
        row(u"附件"_s, {23, 24}, {u"附件"_s, u"卵巢"_s, u"输卵管"_s}, u"妇科"_s),
        row(u"卵泡"_s, {25}, {u"卵泡"_s}, u"妇科"_s),
        row(u"妊娠"_s, {26, 27, 28, 29}, {u"孕"_s, u"妊娠"_s, u"胎"_s, u"孕囊"_s, u"羊水"_s}, u"产科"_s),
        row({}, {3}, {u"颈动脉"_s, u"颈总动脉"_s, u"颈内动脉"_s, u"颈外动脉"_s, u"颈A"_s, u"椎动脉"_s, u"锁骨下动脉"_s}, u"血管"_s),
        row(u"下肢血管"_s, {30, 31}, {u"下肢"_s, u"股总"_s, u"股浅"_s, u"股深"_s, u"腘"_s, u"胫前"_s, u"胫后"_s, u"大隐"_s, u"小隐"_s}, u"血管"_s),
        row({}, {33}, {u"胸腔"_s, u"胸水"_s}, u"胸部"_s),
        row(u"体表"_s, {32}, {u"体表"_s, u"皮下"_s, u"肿胀处"_s}, u"体表"_s),
    };
    return rows;
}

const QStringList &parts()
{
    // Each part is listed once, where it first appears in the table: 眼部, 颈部, 乳腺, 心脏, 腹部 and so on.
    static const QStringList order = [] {
        QStringList p;
        for (const OrganPart &o : table()) {
            if (!p.contains(o.part))
                p << o.part;
        }
        return p;
    }();
    return order;
}

// A line can name several rows ("肝胆" hits both 肝 and 胆), but each row is listed at most once
// however many of its words match. Lines are normalised to half-width first, which is why "颈A"
// uses a half-width letter.
QList<int> organsIn(const QString &line)
{
    QList<int> found;
    const QList<OrganPart> &rows = table();
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString &w : rows[i].words) {
            if (line.contains(w)) {
                found << i;
                break;
            }
        }
    }
    return found;
}

} // namespace OrganBodyParts
