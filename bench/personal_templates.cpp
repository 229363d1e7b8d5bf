// A personal template file of 2,000 templates (200 organs of 10 diseases):
// loading the tree, a save in place through the page's widgets, a rename
// and a move, each written to the file atomically. Compared, in the same
// run, with the floor every change pays: reading the file and replacing it
// atomically with the same bytes.
//
//   QT_QPA_PLATFORM=offscreen bench_personal_templates [folder] [runs]

#include "AtomicFile.h"
#include "PersonalTemplateStore.h"
#include "TemplatePane.h"
#include "TextCodec.h"
#include "UserPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

class SilentPrompt : public UserPrompt
{
public:
    void message(const QString &, const QString &, Icon) override {}
    bool question(const QString &, const QString &, Icon, bool) override { return false; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool askText(const QString &, const QString &, QString *) override { return false; }
    bool chooseLoginPassword(QString *) override { return false; }
    bool chooseDepartmentDatabase(Postgres::Address *, QString *, const DepartmentTest &) override { return false; }
};

QByteArray bigFile(int organs, int diseases)
{
    QString text;
    for (int o = 0; o < organs; ++o) {
        text += QStringLiteral("[器官%1]\r\n").arg(o + 1);
        for (int d = 0; d < diseases; ++d) {
            text += QStringLiteral("疾病%1=器官%2形态大小正常，轮廓规整，实质回声均匀，内部未见明显异常回声，CDFI：未探及异常血流信号。"
                                   "△▲大小mmXmm。★◎◆器官%2疾病%1。\r\n")
                        .arg(d + 1)
                        .arg(o + 1);
        }
    }
    return TextCodec::encode(text);
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 9;
    const QString path = folder + QStringLiteral("/个人模板.txt");
    const QByteArray content = bigFile(200, 10);
    if (!AtomicFile::write(path, content)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    QWidget page;
    PersonalPane::Parts parts;
    parts.tree = new QTreeView(&page);
    parts.editCheck = new QCheckBox(&page);
    parts.confirm = new QPushButton(&page);
    parts.restore = new QPushButton(&page);
    TemplatePane::Boxes boxes{new QLineEdit(&page), new QLineEdit(&page), new QPlainTextEdit(&page), new QPlainTextEdit(&page)};
    SilentPrompt prompt;
    TemplatePane pane(path, parts, boxes, QStringLiteral("菜单"), prompt);
    page.show();
    PersonalTemplateStore store(path);

    QList<double> floor, load, save, rename, move;
    qsizetype items = 0;
    for (int i = 0; i <= runs; ++i) {
        const double f = timed([&] {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            AtomicFile::write(path, in.readAll());
        });
        const double l = timed([&] { pane.loadTree(); });
        items = pane.organList().size();
        // A save in place through the page: edit mode, the boxes, "保存";
        // the tree is refilled as after every save.
        parts.editCheck->setChecked(true);
        boxes.organ->setText(QStringLiteral("器官100"));
        boxes.disease->setText(QStringLiteral("疾病5"));
        boxes.description->setPlainText(QStringLiteral("第%1次保存的描述\n第二行").arg(i));
        boxes.conclusion->setPlainText(QStringLiteral("结论"));
        const double s = timed([&] { parts.confirm->click(); });
        const QString from = i % 2 ? QStringLiteral("改名疾病") : QStringLiteral("疾病3");
        const QString to = i % 2 ? QStringLiteral("疾病3") : QStringLiteral("改名疾病");
        const double r = timed([&] { store.renameDisease(QStringLiteral("器官150"), from, to); });
        // A move: the first organ after the last one and back, tree refilled.
        // (The mark is a command of its own before it.)
        const QStringList organs = store.organs();
        const PendingMove mark = store.markOrgan(organs.first());
        const double m = timed([&] {
            store.move(mark, organs.last(), QString(), MovePlace::After);
            pane.loadTree();
        });
        if (i == 0)
            continue;  // warm-up
        floor << f;
        load << l;
        save << s;
        rename << r;
        move << m;
    }
    const double base = median(floor);
    std::printf("personal template file: %lld organs, %lld bytes, %d runs (median)\n",
                static_cast<long long>(items), static_cast<long long>(QFile(path).size()), runs);
    std::printf("read + atomic rewrite (floor)  %8.2f ms\n", base);
    const auto row = [base](const char *what, double ms) {
        std::printf("%-30s %8.2f ms  %5.1f x floor\n", what, ms, base > 0 ? ms / base : 0.0);
    };
    row("load the tree", median(load));
    row("save in place + refill", median(save));
    row("rename a disease", median(rename));
    row("move an organ + refill", median(move));
    return 0;
}
