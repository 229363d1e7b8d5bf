#include "StorageCheck.h"

namespace StorageCheck {

QString gigabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0 * 1024.0), 'f', 1) + QStringLiteral(" GB");
}

QString question(const Figures &f)
{
    // Within a tenth of the store's own limit: the old question, now true.
    if (f.maximumFile > 0 && f.largestFile >= f.maximumFile - f.maximumFile / 10)
        return QStringLiteral("当前数据库数据量接近上限，请点击新建按钮另建一个数据库。\r\n是否仍登录当前数据库？");
    if (f.freeBytes >= 0 && f.bytesForAYear > 0 && f.freeBytes < f.bytesForAYear)
        return QStringLiteral("数据库所在磁盘的剩余空间（%1）已不足以存放按目前速度一年的检查记录（约%2），"
                              "请清理磁盘或将数据库移到空间更大的磁盘。\r\n是否仍登录当前数据库？")
            .arg(gigabytes(f.freeBytes), gigabytes(f.bytesForAYear));
    return {};
}

} // namespace StorageCheck
