// Writes a realistic examination database: N examinations over several
// years, year and month nodes in pre-order as filing makes them, Chinese
// names and report texts of typical length, and a real JPEG report picture
// of 20-40 KB per examination.
//
//   bench_make_database <path.edb> <examinations> [examinations per day]

#include "RecordStore.h"
#include "Sqlite.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// Stills from an ultrasound machine: grey speckle in a fan, some structure.
QByteArray makePicture(QRandomGenerator &rng)
{
    // Pixels stay black outside a fan that opens downward from the top centre; a pixel is kept
    // when 3dx² ≤ 4y² + 400. At y=0 that allows dx up to 11 (3*121=363), and at y=100 it allows dx
    // up to 116.
    QImage img(452, 228, QImage::Format_RGB32);
    img.fill(Qt::black);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int dx = x - img.width() / 2;
            if (dx * dx * 3 > y * y * 4 + 400)
                continue;
            // Grey level is a random 0–89, plus 60 on 4 of every 37 rows, plus 40 where (x/23 +
            // y/17) % 5 is 0. The largest possible sum is 189, so the 255 cap is never reached.
            const int g = std::min(255, int(rng.bounded(90)) + (y % 37 < 4 ? 60 : 0) + ((x / 23 + y / 17) % 5 == 0 ? 40 : 0));
            line[x] = qRgb(g, g, g);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(75);
    writer.write(img);
    return bytes;
}

// Both strings hold 20 characters each, matching the bounded(20) draws below.
const char16_t *const Surnames = u"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
const char16_t *const Given = u"伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀英华";

// What a department's month looks like: several referring departments and
// doctors, a few examining doctors, conclusions of one to three numbered
// lines, mostly normal. Drawn from a generator of their own, so the names,
// dates and pictures stay what they were.
struct Referral
{
    const char16_t *department;
    const char16_t *doctor;
};
// Department and doctor are paired, so one draw gives a consistent referral.
const Referral Referrals[] = {
    {u"消化内科", u"王医生"}, {u"消化内科", u"周医生"}, {u"妇科", u"赵医生"}, {u"泌尿外科", u"钱医生"},
    {u"心内科", u"孙医生"},   {u"体检中心", u"吴医生"}, {u"急诊科", u"郑医生"}, {u"产科", u"冯医生"},
};
const char16_t *const ExaminingDoctors[] = {u"李医生", u"陈医生", u"刘医生", u"杨医生"};
const char16_t *const FindingLines[] = {
    u"脂肪肝", u"胆囊结石", u"胆囊息肉", u"肝囊肿", u"右肾结石", u"左肾囊肿", u"子宫肌瘤", u"甲状腺结节",
    u"前列腺增生", u"双侧颈动脉斑块形成", u"宫内早孕", u"乳腺增生",
};

// In 45 of 100 cases it returns one fixed sentence. Otherwise it builds one to three numbered
// lines joined by CRLF and closed with 。; two lines give "1、X\r\n2、Y。".
QString conclusion(QRandomGenerator &rng)
{
    if (rng.bounded(100) < 45)
        return QStringLiteral("肝、胆、胰、脾未见明显异常声像。");
    const int lines = 1 + int(rng.bounded(3));
    QString text;
    for (int i = 1; i <= lines; ++i) {
        if (i > 1)
            text += QStringLiteral("\r\n");
        text += QString::number(i) + QStringLiteral("、")
            + QString::fromUtf16(FindingLines[rng.bounded(int(std::size(FindingLines)))]);
    }
    return text + QStringLiteral("。");
}

// Every record gets this same findings text.
QString findings()
{
    return QStringLiteral("肝脏形态大小正常，被膜光滑连续，实质回声均匀，肝脏管状结构无扩张。"
                          "胆囊形态大小正常，壁薄光滑，胆汁透声性好，囊腔内未见异常回声。"
                          "胰腺形态大小正常，轮廓规整，实质回声均匀，主胰管无扩张，胰周动静脉走行正常。"
                          "脾脏形态大小正常，实质回声均匀，脾门处脾静脉内径未见增宽。"
                          "CDFI：上述脏器未探及异常血流信号。");
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <path.edb> <examinations> [per day]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int total = QByteArray(argv[2]).toInt();
    const int perDay = argc > 3 ? QByteArray(argv[3]).toInt() : 40;
    if (!RecordStore::create(path)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    RecordStore store;
    if (!store.open(path))
        return 1;

    // Fixed seeds make names, pictures and referrals repeat from run to run. The start date still
    // follows the current date.
    QRandomGenerator rng(42);
    QRandomGenerator mix(35);
    QList<QByteArray> pictures;
    // 24 pictures are drawn from rng first and then reused across records.
    for (int i = 0; i < 24; ++i)
        pictures << makePicture(rng);

    // Examinations run backwards from today so the newest fall in this month.
    const int days = (total + perDay - 1) / perDay;
    QDate day = QDate::currentDate().addDays(-days * 7 / 5);
    int filed = 0, itemNumber = 0, index = 0, yearIndex = -1, monthIndex = -1;
    int currentYear = 0, currentMonth = 0;
    qint64 pictureBytes = 0;
    // All appends share one transaction; a failed commit makes the program exit with 1.
    Sqlite::Transaction tx(store.connection());
    // Year and month nodes take item numbers and indexes from the same counters as examinations,
    // so records come out in tree pre-order. Icons 4 and 5 mark them as nodes, and the returned
    // index becomes the parent of what follows.
    auto node = [&](const QString &name, int parent) {
        ExamRecord r;
        r.itemNumber = ++itemNumber;
        r.itemIndex = index++;
        r.parentIndex = parent;
        r.itemName = name;
        r.imageIndex = 4;
        r.selectedImageIndex = 5;
        store.append(r);
        return r.itemIndex;
    };
    while (filed < total) {
        day = day.addDays(1);
        // Saturday and Sunday (6 and 7) file nothing.
        if (day.dayOfWeek() > 5)
            continue;
        // Resetting the month forces a month node under each new year, even when the month number
        // matches the last one seen.
        if (day.year() != currentYear) {
            currentYear = day.year();
            currentMonth = 0;
            yearIndex = node(QString::number(currentYear) + QStringLiteral("年"), -1);
        }
        if (day.month() != currentMonth) {
            currentMonth = day.month();
            monthIndex = node(QString::number(currentMonth) + QStringLiteral("月"), yearIndex);
        }
        // Stops at perDay or at total, so the last day may hold fewer examinations.
        for (int k = 0; k < perDay && filed < total; ++k, ++filed) {
            ExamRecord r;
            const QString name = QString(QChar(Surnames[rng.bounded(20)])) + QChar(Given[rng.bounded(20)])
                + (rng.bounded(2) ? QString(QChar(Given[rng.bounded(20)])) : QString());
            const bool male = rng.bounded(2);
            r.itemNumber = ++itemNumber;
            r.itemIndex = index++;
            r.parentIndex = monthIndex;
            // Examinations use icons 0/1 for male and 2/3 for female, all below the node icons 4
            // and 5.
            r.imageIndex = male ? 0 : 2;
            r.selectedImageIndex = r.imageIndex + 1;
            r.itemName = QString::number(day.day()) + QStringLiteral("—") + name;
            r.name = name;
            r.sex = male ? 1 : 2;
            r.age = QString::number(18 + rng.bounded(70));
            r.address = QStringLiteral("晴川市江汉路%1号").arg(rng.bounded(1, 999));
            const Referral &referral = Referrals[mix.bounded(int(std::size(Referrals)))];
            r.department = QString::fromUtf16(referral.department);
            r.findings = findings();
            r.conclusion = conclusion(mix);
            r.note = QString();
            r.referringDoctor = QString::fromUtf16(referral.doctor);
            r.examiningDoctor = QString::fromUtf16(ExaminingDoctors[mix.bounded(int(std::size(ExaminingDoctors)))]);
            // A few infants, their age in months.
            if (mix.bounded(50) == 0) {
                r.age = QString::number(1 + mix.bounded(11));
                r.ageUnit = 1;
            }
            // The hour spreads over the day: with 40 per day, k=0 gives 8:00 and k=39 gives
            // 8+351/40 = 16, with minute 507 % 60 = 27, so 16:27.
            r.time = QDateTime(day, QTime(8 + k * 9 / perDay, (k * 13) % 60));
            r.picture = pictures[rng.bounded(pictures.size())];
            pictureBytes += r.picture.size();
            store.append(r);
        }
    }
    if (!tx.commit())
        return 1;
    // The average picture size is printed as 0 when nothing was filed, which avoids dividing by
    // zero.
    std::printf("%d examinations, %d records, average picture %lld bytes\n", filed, store.recordCount(),
                filed ? pictureBytes / filed : 0);
    return 0;
}
