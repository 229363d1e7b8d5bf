/*
 * Holds two fixed tables, one for the knowledge pages and one for the help pages. Each entry gives
 * a radio-button object name, its caption and a page path beginning with "/". Each table is a
 * function-local static, built on the first call and returned by reference.
 */
#include "HelpPageTable.h"

namespace HelpPageTable {

const QList<HelpPageButton> &knowledge()
{
    static const QList<HelpPageButton> table = {
        {"参考值单选框", "参考值", "/参考值.htm"},
        {"头颅单选框", "头颅", "/头颅.htm"},
        {"颈部单选框", "颈部", "/颈部.htm"},
        {"胸部单选框", "胸部", "/胸部.htm"},
        {"腹部单选框", "腹部", "/腹部.htm"},
        {"外阴单选框", "外阴", "/外阴.htm"},
        {"四肢单选框", "四肢", "/四肢.htm"},
        {"体表单选框", "体表", "/体表.htm"},
        {"妇科单选框", "妇科", "/妇科.htm"},
        {"孕产单选框", "孕产", "/孕产.htm"},
    };
    return table;
}

const QList<HelpPageButton> &help()
{
    static const QList<HelpPageButton> table = {
        {"欢迎使用单选框", "欢迎使用", "/帮助首页.htm"},
        {"设备连接单选框", "设备连接", "/物理连接.htm"},
        {"使用方法单选框", "软件使用", "/软件使用.htm"},
        {"技术支持单选框", "技术支持", "/技术支持.htm"},
        {"其他软件单选框", "其他软件", "/其他软件.htm"},
    };
    return table;
}

} // namespace HelpPageTable
