/*
 * Builds the personal files' expected contents from line lists and reads and writes files as raw
 * bytes. A test writes a starting file with write(bytesOf(...)) and compares read(path) against
 * bytesOf of the lines it expects. The template and note sections are kept as separate lists so a
 * test can combine, reorder or drop them before encoding.
 */
#pragma once

#include "TextCodec.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

// The personal files as line lists, so a test states the expected file as
// the lines a reader checks, and compares bytes.
namespace PersonalFiles {

// Every line, the last included, gets CR LF, and the whole text goes through TextCodec::encode.
// Expected bytes therefore match a file only if it uses that encoding and ends its last line too;
// for {"[胆囊]", "正常=★◎◆"} the text is "[胆囊]\r\n正常=★◎◆\r\n".
inline QByteArray bytesOf(const QStringList &lines)
{
    QString text;
    for (const QString &l : lines)
        text += l + QStringLiteral("\r\n");
    return TextCodec::encode(text);
}

inline QByteArray read(const QString &path)
{
    QFile f(path);
    // A missing file and an empty one both give empty bytes here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // False unless the file opens and takes every byte; a short write still leaves the truncated,
    // partial file behind.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The built-in default template file, section by section.
inline QStringList liver()
{
    return {QStringLiteral("[肝脏]"),
            QStringLiteral("正常=肝脏形态大小正常，左叶前后径mm，右叶最大斜径mm，被膜光滑连续，实质回声均匀，肝内管状结构无扩张，门脉主干内径mm，胆总管内径mm。CDFI：上述脏器未探及异常血流信号。★◎◆肝未见明显异常声像。"),
            QStringLiteral("肝囊肿=肝叶实质内探及一类圆形薄壁囊肿，大小mmXmmXmm，内透声好，后方回声增强，CDFI囊肿内无彩色血流信号。★◎◆肝囊肿。")};
}
inline QStringList gallbladder()
{
    return {QStringLiteral("[胆囊]"), QStringLiteral("正常=★◎◆"),
            QStringLiteral("胆囊结石=胆囊内见一高回声团伴声影，大小mmXmm，随体位移动。★◎◆胆囊结石。")};
}
inline QStringList pancreas()
{
    return {QStringLiteral("[胰腺]"),
            QStringLiteral("正常=胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。★◎◆胰腺未见明显异常声像。"),
            QStringLiteral("胰腺未显示=胰腺因胃肠气干扰未显示。★◎◆胰腺因胃肠气干扰未显示。"),
            QStringLiteral("水肿型胰腺炎=胰腺弥漫性增大，胰头mm，胰体mm，胰尾mm，边缘光滑清晰，实质回声均匀减低，主胰管无扩张，胰周未见异常回声。★◎◆水肿型胰腺炎。")};
}
inline QStringList defaultTemplates()
{
    // Liver, then gallbladder, then pancreas: byte comparisons depend on this order.
    return liver() + gallbladder() + pancreas();
}

inline QString ordinaryNoteLine()
{
    return QStringLiteral("普通器官备注=肥胖者及部分老年人组织透声性差可能明显影响图象清晰度。消瘦、畸形、胃肠胀气、腹肌紧张、行动不便、不配合等可增加超声扫查盲区。某些脏器如胆囊管、输尿管、输卵管、阑尾通常不能显示，仅明显肿大扩张时方可能显示。含气空腔脏器如胃肠多不能显示，填充液体排空气体后方可显示。胆囊、胰腺建议空腹检查。膀胱、前列腺、子宫附件建议充盈膀胱后检查。");
}
inline QString pregnancyNoteLine()
{
    return QStringLiteral("中、晚孕备注=胎方位、胎心、脐带绕颈、羊水量仅反映探查时的情况。受胎儿体位、透声条件等因素限制未能完全探查到胎儿颅内细微结构及五官（双眼、双耳、鼻、口唇）、手指、脚指等小器官细微结构情况。胆脾胰尚未能清楚显示。双肾受体位、遮挡等因素影响不能保证同时探及。孕18周后因各种影响因素不能保证所检查项目均能完整检查到。孕30周后因宫内拥挤等因素，未能保证完整探查到四肢情况。心脏畸形不能完全排出。");
}
inline QStringList defaultNotes()
{
    return {QStringLiteral("[个人备注]"), ordinaryNoteLine(), pregnancyNoteLine()};
}

} // namespace PersonalFiles
