#include "HistoryImportControlsTable.h"

namespace HistoryImportControlsTable {

using K = ControlSpec::Kind;

// In the row of 打印报告 / 修改记录 / 保存修改 under the picture (small up to
// x 260, large up to x 292), in tab coordinates.
const QList<ControlSpec> &controls()
{
    static const QList<ControlSpec> table = {
        {"修改历史按钮", K::Button, "记录页", {266, 610, 80, 26}, {298, 716, 90, 28}, "修改历史"},
        {"导入本机数据库按钮", K::Button, "记录页", {352, 610, 128, 26}, {394, 716, 130, 28}, "导入本机数据库"},
    };
    return table;
}

} // namespace HistoryImportControlsTable
