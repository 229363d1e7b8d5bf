/*
 * Places exported report pictures in a dated folder under the desktop. targetPath creates the
 * export folder, adding a readme only when the folder is new, and a subfolder named after the
 * date. It then picks the first free numbered file name. exportReport renders the picture and
 * writes it as JPEG through QSaveFile, so the file appears only after a successful commit.
 */
#include "ReportExporter.h"

#include "ReportRenderer.h"
#include "SafeFileName.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>

namespace ReportExporter {

QString exportFolderName()
{
    return QStringLiteral("导出报告");
}

QString readmeFileName()
{
    return QStringLiteral("说明.txt");
}

QByteArray readmeBytes()
{
    static const QString text = QStringLiteral(
        "说明：\r\n"
        "\r\n"
        "     如果导出报告到桌面，都会保存在当前文件夹中一个以检查日期命名的子文件夹中。\r\n"
        "     删除此文件夹及此文件夹中任意文件或文件夹都不影响数据库已经记录的数据。\r\n"
        "          \r\n"
        "     ");
    // The text is encoded with the program's text codec before being written.
    return TextCodec::encode(text);
}

QString datedFolderName(const QDate &date)
{
    // The year has two digits, while month and day are unpadded: 2024-03-05 gives "24年3月5日".
    return QStringLiteral("%1年%2月%3日")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(date.month())
        .arg(date.day());
}

QString targetPath(const QString &desktopDir, const QDate &date, const QString &name, const QString &extension)
{
    const QString base = QDir(desktopDir).filePath(exportFolderName());
    // The readme is written only when the export folder did not exist; if it cannot be opened,
    // nothing is reported.
    if (!QFileInfo::exists(base)) {
        QDir().mkpath(base);
        QFile readme(QDir(base).filePath(readmeFileName()));
        if (readme.open(QIODevice::WriteOnly))
            readme.write(readmeBytes());
    }
    // A form's date box always holds a date; a record without one is filed
    // under today rather than under a folder without a name.
    const QString dated = QDir(base).filePath(datedFolderName(date.isValid() ? date : QDate::currentDate()));
    QDir().mkpath(dated);
    // The name comes from the form: it must not lead the file out of its folder.
    const QString stem = safeFileName(TextCodec::removeAllSpaces(name));
    // Numbering starts at 1 even for the first file. With 张三1.jpg and 张三2.jpg taken, the result is
    // 张三3.jpg.
    for (int n = 1;; ++n) {
        const QString candidate = QDir(dated).filePath(stem + QString::number(n) + extension);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString incompleteHint()
{
    return QStringLiteral("报告内容较长，导出图片未能完整显示，请打印或缩短文字。");
}

QString exportReport(const ReportData &data, const QString &desktopDir, int *linesLeftOut)
{
    const QImage image = ReportRenderer::renderExportImage(data, linesLeftOut);
    const QString target = targetPath(desktopDir, data.date, data.name);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(JpegQuality);
    // The file is committed only after a successful write. Without the commit, QSaveFile discards
    // its temporary file and the target stays untouched.
    if (!writer.write(image) || !file.commit())
        return {};
    return target;
}

} // namespace ReportExporter
