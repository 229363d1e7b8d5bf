/*
 * Builds a single table of hint rules, keyed by control object name, from static rows of fixed
 * texts, mode-dependent texts and search-scope texts, and answers lookups into it. buildRules
 * expands the rows into a QHash, and rules() builds it on first use. ruleFor hands out pointers
 * into that table. Rules whose action is not Show or TemplateMode carry no text; their text is
 * made at move time from state the caller passes to printButton, addressCaption, searchScope or
 * findingsLabel.
 */
#include "HintTexts.h"

#include <QHash>

namespace HintTexts {

namespace {

// Fixed texts of the main hint line: every control of a row (large name
// first, then its small twin) shows the row's text.
struct FixedRow
{
    // The object names that all show this row's text.
    QStringList names;
    const char *text;
    // Copied into the rule; set only on the findings edit box and drawing board rows.
    bool hidesTemplateButton = false;
};

QStringList bothLayouts(std::initializer_list<const char *> baseNames)
{
    QStringList out;
    // The prefix loop is outside, so all large names come before all small ones: {"a", "b"} gives
    // 大a, 大b, 小a, 小b.
    for (const char *prefix : {"大", "小"}) {
        for (const char *base : baseNames)
            out << QString::fromUtf8(prefix) + QString::fromUtf8(base);
    }
    return out;
}

QStringList organBoxes()
{
    QStringList out = bothLayouts({
        "肝脏选择框", "胆囊选择框", "胰腺选择框", "脾脏选择框", "右肾选择框", "左肾选择框", "膀胱选择框",
        "前列腺选择框", "精囊选择框", "子宫选择框", "右附件选择框", "左附件选择框", "早早孕选择框", "早孕选择框",
        "早中孕选择框", "中晚孕选择框", "甲状腺选择框", "右乳房选择框", "左乳房选择框", "心脏选择框",
        "颈动脉选择框", "右眼选择框", "左眼选择框", "右睾丸选择框", "左睾丸选择框", "右腿选择框", "左腿选择框",
        "胃选择框", "肠选择框", "阑尾选择框", "体表选择框",
    });
    // The small tab widget is added alone, without a large twin.
    out << QStringLiteral("小模板高级选择夹");
    return out;
}

const QList<FixedRow> &mainFixed()
{
    // Static, so the rows are built once, on the first call.
    static const QList<FixedRow> rows = {
        {organBoxes(), "器官正常单击勾选；器官异常右击弹出疾病列表框，勾选疾病项后点击确定并退出。"},
        {bothLayouts({"胸水选择框"}), "有胸腔积液直接勾选。"},
        {bothLayouts({"腹水选择框"}), "有腹腔积液直接勾选。"},
        {bothLayouts({"排卵选择框"}), "勾选择测排卵选择框后描述双侧卵巢情况，故不用再勾选左右附件选择框。"},
        {bothLayouts({"快速描述按钮"}), "勾选完所有正常和异常选项后，快捷模板据此生成超声所见。"},
        {bothLayouts({"快速结论按钮"}), "勾选完所有正常和异常选项后，快捷模板据此生成超声提示。"},
        {bothLayouts({"快速备注按钮"}), "勾选完所有正常和异常选项后，快捷模板据此生成备注。"},
        {bothLayouts({"清空选择按钮"}), "清空快捷模板当前所有选项。"},
        {{QStringLiteral("图形按钮1")}, "点击翻到下一页。"},
        {{QStringLiteral("图形按钮2")}, "点击回到上一页。"},
        {bothLayouts({"个人模板按钮"}), "单击个人模板按钮可弹出个人模板窗口。"},
        {bothLayouts({"性别标签"}), "单击<性别>标签，性别输入框内容在男/女之间互换，双击<性别>标签只显示“女”。"},
        {bothLayouts({"性别编辑框"}), "单击性别输入框，性别输入框内容在男/女之间互换，双击性别输入框只显示“女”。"},
        {bothLayouts({"年龄标签", "年龄编辑框", "岁标签"}), "右击<年龄>标签，年龄单位可选择岁/月/天。"},
        {bothLayouts({"科室标签", "送检科室组合框"}), "每个送检科室只需输入一次，之后可在下拉列表中选择。"},
        {bothLayouts({"送检医师组合框"}), "指定送检科室后，科室中医师名单自动呈现在下拉列表中，新名单只需输入一次。"},
        {bothLayouts({"检查医师组合框"}), "每个检查医师姓名只需输入一次，之后可在下拉列表中选择。"},
        {bothLayouts({"超声提示透明标签"}), "双击<超声提示>标签可清空超声提示输入框中的内容。"},
        {bothLayouts({"备注透明标签"}), "双击<备注>标签可清空备注输入框中的内容。"},
        {bothLayouts({"超声所见编辑框"}), "右击<超声所见输入框>可设置输入字体大小，或选择清空其内容。", true},
        {bothLayouts({"超声提示编辑框"}), "右击<超声提示输入框>可设置输入字体大小，或选择清空其内容。"},
        {bothLayouts({"备注编辑框"}), "右击<备注输入框>可设置输入字体大小，或选择清空其内容。"},
        {bothLayouts({"清空诊断透明标签"}), "双击<打印报告><新建>两按钮之间空白区可清空报告图片、超声所见、超声提示、备注。"},
        {bothLayouts({"诊断画板"}), "诊断图片为一幅时双击可清除，诊断图片为两幅时，其中一幅图片被双击，可将其清除。", true},
        {bothLayouts({"新建按钮"}), "左键单击<新建>按钮只初始化不截图，右键单击<新建>按钮则初始化并截图。"},
        {bothLayouts({"记录备案按钮"}), "当<记录备案>按钮标题为“记录成功！”或“记录失败！”时，右击可把标题恢复为“记录备案”。"},
        {bothLayouts({"启动视频按钮"}), "鼠标左键单击<启动/停止>按钮可启动视频采集卡，鼠标右键单击<启动/停止>按钮可关闭视频采集卡。"},
        {bothLayouts({"视频设备按钮"}), "单击<视频设备>按钮可选择视频设备、视频采集端口及视频效果等。"},
        {bothLayouts({"视频格式按钮"}), "单击<视频格式>按钮可设置视频图象分辨率、色彩、压缩等。"},
        {bothLayouts({"采集图像按钮"}), "单击<采集图像>按钮将当前图象保存到桌面<超声检查图片>文件夹，显示在图片列表框中。右击可选择采集方式。"},
        {bothLayouts({"采集区域按钮"}), "单击<采集区域>按钮可设置视频中的截图区域。"},
        {bothLayouts({"清空且删除按钮"}), "点击<清空且删除图片>按钮可清空图片列表项目同时册除桌面<超声检查图片>文件夹中的相应图片文件。"},
        {bothLayouts({"清空不删除按钮"}), "点击<清空不删除图片>按钮可清空图片列表项目但不册除桌面<超声检查图片>文件夹中的相应图片文件。"},
        {bothLayouts({"患者文件夹按钮"}), "如不能及时发报告，点击<移至患者文件夹>按钮可把列表图片移至桌面<超声检查图片>文件夹内指定患者文件夹中。"},
        {bothLayouts({"显示标志选择框"}), "勾选或右击<显示医疗标志>选择框均可弹出医疗标志设置窗口。"},
        {bothLayouts({"新建清空图片选择框"}), "勾选后，每次点击<新建>按钮时清空图片列表（桌面<超声检查图片>文件夹中的图片文件保留）。"},
        {bothLayouts({"搜姓名标签", "搜姓名编辑框", "报告人标签", "报告人编辑框", "开单人标签", "开单人编辑框"}),
         "双击搜索内容输入框可清空其文字。"},
        {bothLayouts({"关键字调节器"}), "单击调节钮可使关键字搜索范围在全部项目、诊断内容、描述内容之间切换。"},
        {bothLayouts({"搜索按钮"}), "搜索符合上述条件的超声报告单。"},
        {bothLayouts({"清空搜索按钮"}), "清空搜索列表框中的搜索结果。"},
        {bothLayouts({"导出按钮"}), "点击旁边的切换钮可切换导出的内容。"},
        {{QStringLiteral("小导出调节标签")}, "点击切换钮可切换导出的内容。"},
    };
    return rows;
}

// Fixed texts of the template-folder hint line (large layout).
const QList<FixedRow> &templateFixed()
{
    // Only large names appear here, matching the second line that exists only in the large layout.
    static const QList<FixedRow> rows = {
        {{QStringLiteral("大个人模板编辑选择框")}, "勾选用于修改或添加个人模板。取消勾选即恢复到个人模板日常调用状态。"},
        {{QStringLiteral("大个人备注编辑选择框")}, "勾选用于修改或添加个人备注。取消勾选即恢复到个人备注日常调用状态。"},
        {{QStringLiteral("大个人模板树型框")}, "单击个人模板树某项可显示其模板内容，右击某项可弹出菜单进行指定操作。"},
        {{QStringLiteral("大个人备注树型框")}, "单击个人备注树某项可显示其备注内容，右击某项可弹出菜单进行指定操作。"},
    };
    return rows;
}

// Texts of the personal template and note controls: edit mode, call mode.
struct ModeRow
{
    // name is the control the rule is for, and modeBox is the check box whose state decides
    // between editText and callText.
    const char *name;
    const char *modeBox;
    const char *editText;
    const char *callText;
};

const ModeRow ModeRows[] = {
    {"大个人模板器官编辑框", "大个人模板编辑选择框", "每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。",
     "当前调用状态下修改文字不影响原模板。双击器官输入框可清空其内容。"},
    {"大个人模板疾病编辑框", "大个人模板编辑选择框", "每个模板保存后，模板树没有的项目会自动添加，同名的项目将覆盖更新。",
     "当前调用状态下修改文字不影响原模板。双击疾病输入框可清空其内容。"},
    {"大个人模板描述编辑框", "大个人模板编辑选择框", "双击描述输入框可清空其内容，右击描述输入框可弹出菜单。",
     "当前调用状态下修改文字不影响原模板。双击描述输入框可清空其内容。"},
    {"大个人模板结论编辑框", "大个人模板编辑选择框", "双击结论输入框可清空其内容，右击结论输入框可弹出菜单。",
     "当前调用状态下修改文字不影响原模板。双击结论输入框可清空其内容。"},
    {"大个人模板确认按钮", "大个人模板编辑选择框", "保存上述模板", "点击<调用>按钮把当前描述和结论分别加到超声所见及超声提示中"},
    {"大个人模板还原按钮", "大个人模板编辑选择框", "恢复到器官、疾病原模板内容", "恢复到器官、疾病原模板内容"},
    {"大个人备注名称编辑框", "大个人备注编辑选择框", "每个备注保存后，备注树没有的项目会自动添加，同名的项目将覆盖更新。",
     "当前调用状态下修改文字不影响原备注。双击可清空其内容。"},
    {"大个人备注内容编辑框", "大个人备注编辑选择框", "双击备注输入框可清空其内容，右击备注输入框可弹出菜单。",
     "当前调用状态下修改文字不影响原备注。右击备注输入框可弹出菜单。"},
    {"大个人备注确认按钮", "大个人备注编辑选择框", "保存上述备注", "点击<调用>按钮把当前备注加到主界面备注中"},
    {"大个人备注还原按钮", "大个人备注编辑选择框", "恢复到原备注内容", "恢复到原备注内容"},
};

// The search scope by the keyword label's caption: 关键字, 诊断, 描述.
struct ScopeRow
{
    const char *base;
    // Indexed by scope: 0 for the caption 关键字, 1 for 诊断, 2 for 描述, the order searchScope looks
    // them up in.
    const char *texts[3];
};

const ScopeRow ScopeRows[] = {
    {"关键字标签", {"当前搜索范围为全部项目，可点击调节钮切换搜索范围。", "当前搜索范围为诊断内容，可点击调节钮切换搜索范围。",
                   "当前搜索范围为描述内容，可点击调节钮切换搜索范围。"}},
    {"关键字编辑框", {"搜索范围为全部项目，双击搜索内容输入框可清空其文字。", "搜索范围为诊断内容，双击搜索内容输入框可清空其文字。",
                     "搜索范围为描述内容，双击搜索内容输入框可清空其文字。"}},
    {"排除标签", {"搜索不含有后面关键字的报告单，当前搜索范围为全部项目。", "搜索不含有后面关键字的报告单，当前搜索范围为诊断内容。",
                 "搜索不含有后面关键字的报告单，当前搜索范围为描述内容。"}},
    {"排除字编辑框", {"当前搜索范围为全部项目，双击搜索内容输入框可清空其文字。", "当前搜索范围为诊断内容，双击搜索内容输入框可清空其文字。",
                     "当前搜索范围为描述内容，双击搜索内容输入框可清空其文字。"}},
};

// By default a rule writes to the main line, has no text and leaves the template button alone.
Rule make(Action action, Line line = Line::Main, const QString &text = {}, bool hides = false)
{
    Rule r;
    r.action = action;
    r.line = line;
    r.text = text;
    r.hidesTemplateButton = hides;
    return r;
}

QHash<QString, Rule> buildRules()
{
    QHash<QString, Rule> rules;
    // insert replaces any entry with the same name, so where a name occurs in two groups the later
    // group wins.
    for (const FixedRow &row : mainFixed()) {
        for (const QString &name : row.names)
            rules.insert(name, make(Action::Show, Line::Main, QString::fromUtf8(row.text), row.hidesTemplateButton));
    }
    for (const FixedRow &row : templateFixed()) {
        for (const QString &name : row.names)
            rules.insert(name, make(Action::Show, Line::Template, QString::fromUtf8(row.text)));
    }
    for (const ModeRow &row : ModeRows) {
        // The rule carries the edit text in text, plus the call text and the name of the mode box,
        // so the text can be chosen from the box's state at move time.
        Rule r = make(Action::TemplateMode, Line::Template, QString::fromUtf8(row.editText));
        r.callText = QString::fromUtf8(row.callText);
        r.modeBox = QString::fromUtf8(row.modeBox);
        rules.insert(QString::fromUtf8(row.name), r);
    }
    for (const QString &name : bothLayouts({"打印诊断报告按钮", "打印记录报告按钮"}))
        rules.insert(name, make(Action::PrintButton));
    for (const QString &name : bothLayouts({"地址标签", "地址编辑框"}))
        rules.insert(name, make(Action::AddressCaption));
    for (const ScopeRow &row : ScopeRows) {
        // Only the names are registered here; searchScope finds the texts by the name without its
        // prefix.
        for (const QString &name : bothLayouts({row.base}))
            rules.insert(name, make(Action::SearchScope));
    }
    for (const QString &name : bothLayouts({"姓名标签", "姓名编辑框", "搜索结果超级列表框"}))
        rules.insert(name, make(Action::Clear));
    // Only one 快捷分组框 exists, so it has no 大 or 小 prefix.
    rules.insert(QStringLiteral("快捷分组框"), make(Action::Clear));
    for (const QString &name : bothLayouts({"诊断分组框"}))
        rules.insert(name, make(Action::Clear, Line::Main, {}, true));
    for (const QString &name : bothLayouts({"超声所见透明标签"}))
        rules.insert(name, make(Action::FindingsLabel));
    for (const QString &name : bothLayouts({"主高级选择夹"}))
        rules.insert(name, make(Action::MainTabs));
    rules.insert(QStringLiteral("大模板高级选择夹"), make(Action::TemplateTabs));
    // The captions "器官名称", "疾病名称", "描述", "结论", "备注名称", "备注".
    for (const char *label : {"大个人模板器官标签", "大个人模板疾病标签", "大个人模板描述标签", "大个人模板结论标签",
                              "大个人备注名称标签", "大个人备注内容标签"})
        rules.insert(QString::fromUtf8(label), make(Action::Clear, Line::Template));
    // The captured-image list speaks for itself while the pointer is on a picture.
    for (const QString &name : bothLayouts({"截图超级列表框"}))
        rules.insert(name, make(Action::Own));
    return rules;
}

const QHash<QString, Rule> &rules()
{
    // A function-local static is built on the first call and kept for the life of the program.
    static const QHash<QString, Rule> table = buildRules();
    return table;
}

} // namespace

const Rule *ruleFor(const QString &objectName)
{
    const auto it = rules().constFind(objectName);
    // The pointer stays valid as long as the static table does; null means the name has no rule.
    return it == rules().constEnd() ? nullptr : &it.value();
}

QStringList names()
{
    // QHash keys come in no defined order.
    return rules().keys();
}

QString printButton(bool a4)
{
    return (a4 ? QStringLiteral("当前按A4纸规格打印，") : QStringLiteral("当前按16开纸规格打印，"))
        + QStringLiteral("右击<打印报告>按钮可以设置打印纸张大小。");
}

QString addressCaption(const QString &caption)
{
    return QStringLiteral("右击<") + caption + QStringLiteral(">标签，可选择“地址/住院号/门诊号/床号/部位”等标题。");
}

QString searchScope(const QString &objectName, const QString &keywordCaption)
{
    static const QStringList captions = {QStringLiteral("关键字"), QStringLiteral("诊断"), QStringLiteral("描述")};
    // A caption that is not one of the three gives an empty text.
    const int scope = captions.indexOf(keywordCaption);
    if (scope < 0)
        return {};
    // mid(1) drops the one-character 大 or 小 prefix, so "小排除标签" finds the 排除标签 row and both layouts
    // share it.
    const QString base = objectName.mid(1);
    for (const ScopeRow &row : ScopeRows) {
        if (base == QString::fromUtf8(row.base))
            return QString::fromUtf8(row.texts[scope]);
    }
    return {};
}

QString findingsLabelClears()
{
    return QStringLiteral("双击<超声所见>标签可清空超声所见输入框中的内容。");
}

FindingsHint findingsLabel(bool onDemand, bool small, int x)
{
    // When not on demand, the text is the clearing hint and the button state is left empty.
    if (!onDemand)
        return {findingsLabelClears(), std::nullopt};
    // On demand the button appears at the right end of the label.
    const bool show = x >= (small ? FindingsButtonFromSmall : FindingsButtonFromLarge);
    // From the layout's threshold rightwards the hint is the template button's and shown is true;
    // to the left of it, the clearing hint with false.
    return {show ? QStringLiteral("单击个人模板按钮可弹出个人模板窗口。") : findingsLabelClears(), show};
}

} // namespace HintTexts
