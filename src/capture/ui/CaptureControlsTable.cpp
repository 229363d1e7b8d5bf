#include "CaptureControlsTable.h"

namespace CaptureControlsTable {

using K = ControlSpec::Kind;

const QList<ControlSpec> &controls()
{
    // The video area (视频标签) is in the window's table: large at (650, 316),
    // small at (493, 262), 458 × 343, both on 诊断页 in tab coordinates. The
    // bars lie on the same page, 5 pixels thick, just outside the region.
    static const QList<ControlSpec> table = {
        {"视频背景标签", K::Label, "诊断页", {489, 258, 466, 351}, {646, 312, 466, 351}, "", "视频背景标签", "视频背景标签"},
        {"无法连接提示标签", K::Label, "诊断页", {493, 300, 458, 30}, {650, 354, 458, 30}, "      无法连接视频设备哦"},
        {"无法连接原因标签", K::Label, "诊断页", {493, 340, 458, 220}, {650, 394, 458, 220},
         "\n    1、您的视频设备没有安装驱动程序？\n\n    2、您的视频设备没有连接到电脑？或者接触不良？\n\n"
         "    3、其他软件正占用视频设备？请关闭其他工作站软件。\n\n    4、您还没有视频设备？"},
        {"左标签", K::Label, "诊断页", {488, 262, 5, 343}, {645, 316, 5, 343}, ""},
        {"右标签", K::Label, "诊断页", {951, 262, 5, 343}, {1108, 316, 5, 343}, ""},
        {"上标签", K::Label, "诊断页", {493, 257, 458, 5}, {650, 311, 458, 5}, ""},
        {"下标签", K::Label, "诊断页", {493, 605, 458, 5}, {650, 659, 458, 5}, ""},

        // Large: a column right of the video area. Small: a strip under the
        // report boxes, the caption at its left and the buttons beside it.
        {"视频分组框", K::Group, "诊断页", {8, 488, 408, 30}, {1114, 310, 128, 180}, "视频未启动"},
        {"启动视频按钮", K::Button, "视频分组框", {92, 3, 78, 24}, {14, 24, 100, 28}, "启动/停止"},
        {"视频设备按钮", K::Button, "视频分组框", {172, 3, 78, 24}, {14, 60, 100, 28}, "视频设备"},
        {"视频格式按钮", K::Button, "视频分组框", {252, 3, 78, 24}, {14, 96, 100, 28}, "视频格式"},
        {"采集区域按钮", K::Button, "视频分组框", {332, 3, 74, 24}, {14, 132, 100, 28}, "采集区域"},

        {"患者文件夹按钮", K::Button, "诊断页", {871, 610, 94, 21}, {1114, 520, 128, 28}, "移至患者文件夹"},
        {"清空不删除按钮", K::Button, "诊断页", {871, 631, 94, 21}, {1114, 556, 128, 28}, " 清空不删除图片"},
        {"清空且删除按钮", K::Button, "诊断页", {871, 652, 94, 21}, {1114, 592, 128, 28}, " 清空且删除图片"},

        {"采集卡取图单选框", K::Radio, "设置页", {10, 352, 180, 24}, {10, 392, 200, 26}, "通过采集卡取图"},
        {"视频框取图单选框", K::Radio, "设置页", {10, 380, 180, 24}, {10, 422, 200, 26}, "通过视频框取图"},
    };
    return table;
}

} // namespace CaptureControlsTable
