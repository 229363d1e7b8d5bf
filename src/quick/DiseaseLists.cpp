/*
 * Holds the caption and the disease list of every organ box in two arrays indexed by the Organ
 * number, with an empty placeholder at index 0. For example, organ 8 (Liver) gives the caption
 * "肝脏" and the list LiverList. The organs of a left/right pair point at one shared list where
 * their entries match. Ovulation has no list. An entry's position in its list is its stored code,
 * so entries may only be appended at the end of a list; inserting in the middle would shift the
 * codes of every later entry.
 */
#include "DiseaseLists.h"

#include "OrganComposer.h"

using namespace Qt::StringLiterals;

namespace {

// One row per organ number, in organ order.
const QString Captions[OrganCount + 1] = {
    {},
    u"右眼"_s, u"左眼"_s, u"颈动脉"_s, u"甲状腺"_s, u"右乳房"_s, u"左乳房"_s, u"心脏"_s, u"肝脏"_s,
    u"胆囊"_s, u"胰腺"_s, u"脾脏"_s, u"右肾"_s, u"左肾"_s, u"膀胱"_s, u"前列腺"_s, u"精囊"_s,
    u"右睾丸"_s, u"左睾丸"_s, u"胃"_s, u"肠"_s, u"阑尾"_s, u"子宫"_s, u"右附件"_s, u"左附件"_s,
    u"测排卵"_s, u"早早孕"_s, u"早孕"_s, u"早中孕"_s, u"中晚孕"_s, u"右腿血管"_s, u"左腿血管"_s, u"体表检查"_s,
};

// Shared by organs 1 and 2. Each eye keeps its own codes, but both codes are read against this one
// list.
const QStringList EyeList = {
    u"白内障"_s, u"晶状体半脱位"_s, u"晶状体完全脱位"_s, u"玻璃体出血"_s, u"玻璃体机化膜"_s,
    u"玻璃体部分后脱离"_s, u"玻璃体完全后脱离"_s, u"玻璃体脓肿"_s, u"部分性视网膜脱离"_s,
    u"完全性视网膜脱离"_s, u"脉络膜脱离"_s, u"视网膜母细胞瘤"_s, u"脉络膜黑色素瘤"_s,
};

const QStringList CarotidList = {
    u"右颈动脉IMT增厚"_s, u"右颈A内膜粗糙"_s, u"右颈总动脉斑块"_s, u"右颈内动脉斑块"_s,
    u"右颈外动脉斑块"_s, u"右椎动脉发育细小"_s, u"右椎动脉扭曲"_s, u"左颈动脉IMT增厚"_s,
    u"左颈A内膜粗糙"_s, u"左颈总动脉斑块"_s, u"左颈内动脉斑块"_s, u"左颈外动脉斑块"_s,
    u"左椎动脉发育细小"_s, u"左椎动脉扭曲"_s, u"右椎动脉斑块"_s, u"左椎动脉斑块"_s,
    u"右锁骨下动脉盗血"_s, u"左锁骨下动脉盗血"_s,
};

const QStringList ThyroidList = {
    u"单纯性甲状腺肿"_s, u"结节性甲状腺肿"_s, u"毒性弥漫性甲状腺肿"_s, u"亚急性甲状腺炎"_s,
    u"慢性淋巴性甲状腺炎"_s, u"甲状腺囊肿"_s, u"甲状腺腺瘤"_s, u"甲状腺癌"_s,
};

// The breasts have separate lists because most entries name the side. The first three entries are
// the same text in both lists and get the same codes "a" to "c".
const QStringList RightBreastList = {
    u"乳腺小叶增生"_s, u"纤维腺病型增生"_s, u"硬化腺病型增生"_s, u"右乳腺囊性增生"_s,
    u"右乳腺实性结节"_s, u"右乳腺炎"_s, u"右浆细胞乳腺炎"_s, u"右乳腺脓肿"_s, u"右乳腺囊肿"_s,
    u"右乳腺积乳囊肿"_s, u"右乳腺纤维腺瘤"_s, u"右乳腺癌"_s, u"右乳腺淋巴瘤"_s,
};

const QStringList LeftBreastList = {
    u"乳腺小叶增生"_s, u"纤维腺病型增生"_s, u"硬化腺病型增生"_s, u"左乳腺囊性增生"_s,
    u"左乳腺实性结节"_s, u"左乳腺炎"_s, u"左浆细胞乳腺炎"_s, u"左乳腺脓肿"_s, u"左乳腺囊肿"_s,
    u"左乳腺积乳囊肿"_s, u"左乳腺纤维腺瘤"_s, u"左乳腺癌"_s, u"左乳腺淋巴瘤"_s,
};

// Has a single entry, so "a" is the only code the heart can hold.
const QStringList HeartList = {
    u"心脏疾病通用模板"_s,
};

const QStringList LiverList = {
    u"肝增大"_s, u"脂肪肝"_s, u"非均匀性脂肪肝"_s, u"肝淤血"_s, u"肝囊肿"_s, u"血管瘤"_s,
    u"肝内钙化"_s, u"肝内胆管结石"_s, u"左右肝管结石"_s, u"肝外胆管结石"_s, u"肝外胆管蛔虫"_s,
    u"肝内胆管扩张"_s, u"肝外胆管扩张"_s, u"肝脓肿早期"_s, u"肝脓肿不全液化"_s, u"肝脓肿完全液化"_s,
    u"肝炎性假瘤"_s, u"局灶性增生"_s, u"慢性肝病"_s, u"肝硬化"_s, u"肝腺瘤"_s, u"肝细胞癌"_s,
    u"肝胆管癌"_s, u"肝转移癌"_s, u"壶腹部癌"_s,
};

const QStringList GallbladderList = {
    u"胆囊增大"_s, u"囊壁水肿"_s, u"急性胆囊炎"_s, u"慢性胆囊炎"_s, u"胆囊沉积物"_s, u"胆囊结石"_s,
    u"泥沙样结石"_s, u"胆囊充满结石"_s, u"胆囊壁结石"_s, u"胆囊息肉"_s, u"胆囊腺肌增生症"_s,
    u"胆囊腺瘤"_s, u"胆囊癌"_s, u"餐后胆囊不清"_s, u"胆囊未探及"_s,
};

const QStringList PancreasList = {
    u"水肿型胰腺炎"_s, u"坏死型胰腺炎"_s, u"慢性胰腺炎"_s, u"局限性胰腺炎"_s, u"胰腺结石"_s,
    u"胰腺真性囊肿"_s, u"胰腺假性囊肿"_s, u"胰腺癌"_s, u"胰岛素瘤"_s, u"胰腺显示不清"_s,
};

const QStringList SpleenList = {
    u"脾肿大"_s, u"脾静脉扩张"_s, u"脾钙化"_s, u"脾囊肿"_s, u"脾实质性占位"_s, u"副脾"_s, u"异位脾"_s,
    u"脾梗死"_s, u"包膜下脾破裂"_s, u"中央型脾破裂"_s, u"真性脾破裂"_s, u"脾显示不清"_s, u"脾未探及"_s,
};

// The right and left kidney lists match position by position, so one code means the same disease
// on either side. For example, code "g" (entry 7) is the stone of that side.
const QStringList RightKidneyList = {
    u"右输尿管结石"_s, u"右输尿管末端结石"_s, u"右输尿管扩张"_s, u"右肾轻度积液"_s, u"右肾中度积液"_s,
    u"右肾重度积液"_s, u"右肾结石"_s, u"右肾囊肿"_s, u"右肾盂旁囊肿"_s, u"右肾多囊肾"_s, u"右肾钙化灶"_s,
    u"右肾钙乳症"_s, u"右肾海绵肾"_s, u"右肾错构瘤"_s, u"右肾细胞癌"_s, u"右肾盂癌"_s, u"右肾结核"_s,
    u"右肾实质挫伤"_s, u"右肾部分裂伤"_s, u"右肾全层裂伤"_s, u"右肾重复肾"_s, u"急性肾衰竭"_s,
    u"右肾萎缩"_s, u"右肾未探及"_s,
};

const QStringList LeftKidneyList = {
    u"左输尿管结石"_s, u"左输尿管末端结石"_s, u"左输尿管扩张"_s, u"左肾轻度积液"_s, u"左肾中度积液"_s,
    u"左肾重度积液"_s, u"左肾结石"_s, u"左肾囊肿"_s, u"左肾盂旁囊肿"_s, u"左肾多囊肾"_s, u"左肾钙化灶"_s,
    u"左肾钙乳症"_s, u"左肾海绵肾"_s, u"左肾错构瘤"_s, u"左肾细胞癌"_s, u"左肾盂癌"_s, u"左肾结核"_s,
    u"左肾实质挫伤"_s, u"左肾部分裂伤"_s, u"左肾全层裂伤"_s, u"左肾重复肾"_s, u"急性肾衰竭"_s,
    u"左肾萎缩"_s, u"左肾未探及"_s,
};

const QStringList BladderList = {
    u"膀胱高度充盈"_s, u"膀胱结石"_s, u"输尿管末端囊肿"_s, u"膀胱憩室"_s, u"膀胱血凝块"_s,
    u"膀胱小梁形成"_s, u"膀胱颈肥厚"_s, u"腺性膀胱炎"_s, u"膀胱癌"_s, u"膀胱显示不清"_s,
};

const QStringList ProstateList = {
    u"急性前列腺炎"_s, u"慢性前列腺炎"_s, u"前列腺增生"_s, u"前列腺钙化灶"_s, u"前列腺结石"_s,
    u"尿道前列腺部结石"_s, u"前列腺囊肿"_s, u"前列腺癌"_s, u"前列腺显示不清"_s,
};

const QStringList SeminalVesicleList = {
    u"急性右精囊炎"_s, u"慢性右精囊炎"_s, u"右精囊结石"_s, u"右精囊囊肿"_s, u"右精囊肿瘤"_s,
    u"右精囊发育不良"_s, u"右精囊未探及"_s, u"急性左精囊炎"_s, u"慢性左精囊炎"_s, u"左精囊结石"_s,
    u"左精囊囊肿"_s, u"左精囊肿瘤"_s, u"左精囊发育不良"_s, u"左精囊未探及"_s,
};

// Shared by organs 17 and 18, the two testes.
const QStringList TestisList = {
    u"睾丸炎"_s, u"睾丸鞘膜积液"_s, u"睾丸扭转"_s, u"附睾丸炎"_s, u"精索静脉曲张"_s,
};

const QStringList StomachList = {
    u"胃下垂"_s, u"急性糜烂性胃炎"_s, u"慢性浅表性胃炎"_s, u"慢性萎缩性胃炎"_s, u"慢性肥厚性胃炎"_s,
    u"十二指肠球炎"_s, u"胃溃疡"_s, u"十二指肠溃疡"_s, u"胃息肉"_s, u"贲门癌"_s, u"胃体癌"_s,
    u"幽门管癌"_s, u"胃间质瘤"_s, u"胃底静脉曲张"_s,
};

const QStringList IntestineList = {
    u"空肠梗阻"_s, u"回肠梗阻"_s, u"结肠梗阻"_s, u"肠套叠"_s, u"大肠癌"_s, u"系膜淋巴结肿大"_s,
};

const QStringList AppendixList = {
    u"单纯性阑尾炎"_s, u"化脓性阑尾炎"_s, u"坏疽性阑尾炎"_s, u"阑尾周围脓肿"_s, u"阑尾粪石"_s,
};

// Codes are per list, so the same text can have different codes in different lists. Here 宫内节育环 is
// entry 4 ("d"), but in VeryEarlyPregnancyList it is entry 7 ("g").
const QStringList UterusList = {
    u"双子宫"_s, u"双角子宫"_s, u"纵隔子宫"_s, u"宫内节育环"_s, u"节育环下移"_s, u"节育环嵌顿"_s,
    u"宫颈囊肿"_s, u"浆膜下肌瘤"_s, u"肌壁间肌瘤"_s, u"粘膜下肌瘤"_s, u"子宫多发肌瘤"_s,
    u"子宫腺肌症"_s, u"子宫内膜增厚"_s, u"子宫内膜息肉"_s, u"子宫内膜癌"_s, u"完全性葡萄胎"_s,
    u"侵袭性葡萄胎"_s, u"绒毛膜癌"_s, u"宫颈癌"_s, u"宫颈残端"_s, u"子宫全切术后"_s, u"幼稚子宫"_s,
    u"始基子宫"_s, u"子宫直肠窝积液"_s, u"子宫附件显示不清"_s,
};

// Shared by organs 23 and 24, the right and left adnexa.
const QStringList AdnexaList = {
    u"卵泡囊肿"_s, u"黄体囊肿"_s, u"多囊卵巢"_s, u"黄素囊肿"_s, u"巧克力囊肿"_s, u"卵巢冠囊肿"_s,
    u"浆液性囊腺瘤"_s, u"浆液性乳头状囊腺瘤"_s, u"浆液性囊腺癌"_s, u"粘液性囊腺瘤"_s,
    u"粘液性囊腺癌"_s, u"囊性畸胎瘤"_s, u"实质性肿瘤"_s, u"未破裂宫外孕"_s, u"已破裂宫外孕"_s,
    u"显示不清"_s,
};

const QStringList VeryEarlyPregnancyList = {
    u"双子宫"_s, u"双角子宫"_s, u"纵隔子宫"_s, u"浆膜下肌瘤"_s, u"肌壁间肌瘤"_s, u"宫颈囊肿"_s,
    u"宫内节育环"_s, u"节育环下移"_s, u"双孕囊"_s, u"孕囊旁积液"_s, u"子宫直肠窝积液"_s,
};

const QStringList EarlyPregnancyList = {
    u"双子宫"_s, u"双角子宫"_s, u"纵隔子宫"_s, u"浆膜下肌瘤"_s, u"肌壁间肌瘤"_s, u"宫颈囊肿"_s,
    u"宫内节育环"_s, u"节育环下移"_s, u"子宫直肠窝积液"_s, u"双孕囊双胎"_s, u"单孕囊双胎"_s,
    u"孕囊旁积液"_s, u"难免流产"_s, u"不全流产"_s, u"胚胎停止发育"_s, u"过期流产"_s,
};

const QStringList EarlyMidPregnancyList = {
    u"脐带绕颈"_s, u"单脐动脉"_s, u"胎盘前置状态"_s, u"胎盘早剥"_s, u"轮状胎盘"_s, u"脑膨出"_s,
    u"无脑儿"_s, u"单腔心"_s, u"脊柱裂"_s, u"腹裂"_s, u"胎死宫内"_s,
};

const QStringList MidLatePregnancyList = {
    u"脐带绕颈"_s, u"单脐动脉"_s, u"右肾窦分离"_s, u"左肾窦分离"_s, u"低置胎盘"_s,
    u"边缘性前置胎盘"_s, u"部分性前置胎盘"_s, u"中央性前置胎盘"_s, u"轮状胎盘"_s, u"胎盘植入"_s,
    u"胎盘早剥"_s, u"唇裂"_s, u"脑积液"_s, u"Dandy－Walker综合征"_s, u"脑膨出"_s, u"无脑儿"_s,
    u"单腔心"_s, u"脊柱裂"_s, u"腹裂"_s, u"十二指肠闭锁"_s, u"结肠扩张"_s, u"致死性软骨发育不全"_s,
    u"胎死宫内"_s,
};

// Shared by organs 30 and 31, the two legs.
const QStringList LegVesselList = {
    u"动脉硬化闭塞症"_s, u"闭塞性脉管炎"_s, u"急性动脉栓塞"_s, u"真性动脉瘤"_s, u"假性动脉瘤"_s,
    u"夹层动脉瘤"_s, u"动静脉瘘"_s, u"深静脉瓣功能不全"_s, u"穿静脉瓣功能不全"_s,
    u"浅静脉瓣功能不全"_s, u"深静脉血栓形成"_s, u"血栓性静脉炎"_s,
};

// At 29 entries this is the longest list, still well inside the 63 codes the alphabet provides.
const QStringList BodySurfaceList = {
    u"淋巴结反应性增生"_s, u"急性淋巴结炎"_s, u"慢性淋巴结增生"_s, u"淋巴结结核"_s, u"霍奇金氏病"_s,
    u"非霍奇金淋巴瘤"_s, u"淋巴结转移癌"_s, u"膝关节病变"_s, u"髌上囊积液"_s, u"腘窝囊肿"_s,
    u"滑膜/腱鞘囊肿"_s, u"软组织脂肪瘤"_s, u"软组织血管瘤"_s, u"软组织纤维瘤"_s, u"弹力纤维瘤"_s,
    u"神经纤维瘤"_s, u"神经鞘瘤"_s, u"皮脂腺囊肿"_s, u"表皮样囊肿"_s, u"假性动脉瘤"_s, u"蜂窝组织炎"_s,
    u"软组织脓肿"_s, u"软组织血肿"_s, u"软组织淋巴水肿"_s, u"男性乳腺增生"_s, u"女童乳腺发育"_s,
    u"腹股沟斜疝"_s, u"腹股沟直疝"_s, u"股疝"_s,
};

// Serves index 0, organ 25 (Ovulation) and every out-of-range organ number, so the caller always
// gets a valid, empty list.
const QStringList NoList;

// The list behind each organ number, in organ order.
const QStringList *const Lists[OrganCount + 1] = {
    &NoList,
    &EyeList, &EyeList, &CarotidList, &ThyroidList, &RightBreastList, &LeftBreastList, &HeartList,
    &LiverList, &GallbladderList, &PancreasList, &SpleenList, &RightKidneyList, &LeftKidneyList,
    &BladderList, &ProstateList, &SeminalVesicleList, &TestisList, &TestisList, &StomachList,
    &IntestineList, &AppendixList, &UterusList, &AdnexaList, &AdnexaList, &NoList,
    &VeryEarlyPregnancyList, &EarlyPregnancyList, &EarlyMidPregnancyList, &MidLatePregnancyList,
    &LegVesselList, &LegVesselList, &BodySurfaceList,
};

} // namespace

namespace DiseaseLists {

// Organ 0 holds only the placeholder, so it is excluded along with every number above OrganCount.
QString caption(int organ)
{
    return organ >= 1 && organ <= OrganCount ? Captions[organ] : QString();
}

// Returns a reference to a file-level constant, which stays valid for the whole program.
// diseases(1) and diseases(2) are the same object.
const QStringList &diseases(int organ)
{
    return organ >= 1 && organ <= OrganCount ? *Lists[organ] : NoList;
}

// The effusion captions have no organ number and no disease list here.
QString pleuralEffusionCaption()
{
    return u"胸腔积液"_s;
}

QString abdominalEffusionCaption()
{
    return u"腹腔积液"_s;
}

} // namespace DiseaseLists
