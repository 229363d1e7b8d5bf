#include "QuickPanelLayout.h"

#include "DiseaseLists.h"
#include "OrganComposer.h"
#include "QuickPanel.h"

using namespace Qt::StringLiterals;

namespace QuickPanelLayout {

namespace {

// Control names in organ order, then the two effusion boxes.
const QString BoxNames[QuickPanel::BoxCount + 1] = {
    {},
    u"右眼选择框"_s, u"左眼选择框"_s, u"颈动脉选择框"_s, u"甲状腺选择框"_s, u"右乳房选择框"_s,
    u"左乳房选择框"_s, u"心脏选择框"_s, u"肝脏选择框"_s, u"胆囊选择框"_s, u"胰腺选择框"_s,
    u"脾脏选择框"_s, u"右肾选择框"_s, u"左肾选择框"_s, u"膀胱选择框"_s, u"前列腺选择框"_s,
    u"精囊选择框"_s, u"右睾丸选择框"_s, u"左睾丸选择框"_s, u"胃选择框"_s, u"肠选择框"_s,
    u"阑尾选择框"_s, u"子宫选择框"_s, u"右附件选择框"_s, u"左附件选择框"_s, u"排卵选择框"_s,
    u"早早孕选择框"_s, u"早孕选择框"_s, u"早中孕选择框"_s, u"中晚孕选择框"_s, u"右腿选择框"_s,
    u"左腿选择框"_s, u"体表选择框"_s, u"胸水选择框"_s, u"腹水选择框"_s,
};

constexpr int P = QuickPanel::PleuralBox;
constexpr int A = QuickPanel::AbdominalBox;

// Large layout: rows at y = 40, 80, 120, 160, 200; columns at x = 29, 103,
// 177, 251, 325, 399, 473, 547.
const int LargeRows[5][8] = {
    {8, 9, 10, 11, 12, 13, 14, 15},   // 肝脏 胆囊 胰腺 脾脏 右肾 左肾 膀胱 前列腺
    {7, 4, 19, 20, 21, 16, 17, 18},   // 心脏 甲状腺 胃 肠 阑尾 精囊 右睾丸 左睾丸
    {1, 2, 3, 30, 31, 32, 5, 6},      // 右眼 左眼 颈动脉 右腿血管 左腿血管 体表检查 右乳房 左乳房
    {22, 23, 24, 25, 26, 27, 28, 29}, // 子宫 右附件 左附件 测排卵 早早孕 早孕 早中孕 中晚孕
    {P, A, 0, 0, 0, 0, 0, 0},         // 胸腔积液 腹腔积液
};
const int LargeY[5] = {40, 80, 120, 160, 200};
const int LargeX[8] = {29, 103, 177, 251, 325, 399, 473, 547};

// Small layout: two pages, rows at y = 12, 46, 79, 112; columns at x = 24,
// 87, 150, 213, 276, 339 (the eye boxes of page 2 at 277 and 340).
const int SmallY[4] = {12, 46, 79, 112};
const int SmallX[6] = {24, 87, 150, 213, 276, 339};
const int SmallFirstPage[4][6] = {
    {8, 9, 10, 11, 12, 13},   // 肝脏 胆囊 胰腺 脾脏 右肾 左肾
    {14, 15, 19, 21, 4, 7},   // 膀胱 前列腺 胃 阑尾 甲状腺 心脏
    {22, 23, 24, 25, 5, 6},   // 子宫 右附件 左附件 测排卵 右乳房 左乳房
    {26, 27, 28, 29, 0, 0},   // 早早孕 早孕 早中孕 中晚孕
};
const int SmallSecondPage[2][6] = {
    {20, 16, 17, 18, 1, 2},   // 肠 精囊 右睾丸 左睾丸 右眼 左眼
    {3, 30, 31, 32, P, A},    // 颈动脉 右腿血管 左腿血管 体表检查 胸腔积液 腹腔积液
};

} // namespace

QString boxName(int box)
{
    return box >= 1 && box <= QuickPanel::BoxCount ? BoxNames[box] : QString();
}

QString boxCaption(int box)
{
    if (box == QuickPanel::PleuralBox)
        return DiseaseLists::pleuralEffusionCaption();
    if (box == QuickPanel::AbdominalBox)
        return DiseaseLists::abdominalEffusionCaption();
    return DiseaseLists::caption(box);
}

const QList<BoxPlace> &largeBoxes()
{
    static const QList<BoxPlace> places = [] {
        QList<BoxPlace> list;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 8; ++c)
                if (LargeRows[r][c])
                    list << BoxPlace{LargeRows[r][c], 0, LargeX[c], LargeY[r]};
        return list;
    }();
    return places;
}

const QList<BoxPlace> &smallBoxes()
{
    static const QList<BoxPlace> places = [] {
        QList<BoxPlace> list;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c)
                if (SmallFirstPage[r][c])
                    list << BoxPlace{SmallFirstPage[r][c], 0, SmallX[c], SmallY[r]};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c) {
                const int box = SmallSecondPage[r][c];
                const bool eye = box == int(Organ::RightEye) || box == int(Organ::LeftEye);
                list << BoxPlace{box, 1, SmallX[c] + (eye ? 1 : 0), SmallY[r]};
            }
        return list;
    }();
    return places;
}

QString smallPageName(int page)
{
    return page == 0 ? u"常用器官"_s : u"其他器官"_s;
}

const QList<ButtonPlace> &buttons()
{
    static const QList<ButtonPlace> list = {
        {"清空选择按钮", "清空选择", {327, 243, 64, 28}, {14, 18, 60, 26}},
        {"快速描述按钮", "快速描述", {399, 243, 64, 28}, {14, 51, 60, 26}},
        {"快速结论按钮", "快速结论", {471, 243, 64, 28}, {14, 85, 60, 26}},
        {"快速备注按钮", "快速备注", {543, 243, 64, 28}, {14, 119, 60, 26}},
    };
    return list;
}

} // namespace QuickPanelLayout
