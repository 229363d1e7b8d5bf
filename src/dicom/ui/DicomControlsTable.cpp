#include "DicomControlsTable.h"

namespace DicomControlsTable {

using K = ControlSpec::Kind;

const QList<ControlSpec> &controls()
{
    // The buttons sit at the end of the row of 采集图像 … 记录备案; the group
    // in the free space of the settings page under the password group.
    static const QList<ControlSpec> table = {
        {"工作列表按钮", K::Button, "诊断页", {843, 230, 80, 26}, {1070, 280, 90, 28}, "工作列表"},
        {"设备接收按钮", K::Button, "诊断页", {927, 230, 58, 26}, {1166, 280, 86, 28}, "设备接收"},
        {"DICOM设置区", K::Label, "设置页", {630, 206, 350, 200}, {790, 236, 440, 212}, ""},
    };
    return table;
}

} // namespace DicomControlsTable
