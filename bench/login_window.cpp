// The login as the user sees it: from pressing "登录" on the real main window
// to the record tree shown on "记录", and one filing through "记录备案", on
// a large examination database. Compared, in the same run, with the sqlite3
// shell reading the tree columns of the same file.
//
//   bench_login_window <path.edb> [runs]
//
// The database is used in place; every run files one more examination.

#include "MainWindow.h"
#include "QtUserPrompt.h"
#include "RecordPage.h"
#include "RecordTreeModel.h"
#include "Workstation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// A database of this size is past the companion-size warning: go on with it.
class YesPrompt : public QtUserPrompt
{
public:
    bool question(const QString &, const QString &, Icon, bool) override { return true; }
};

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double shellRead(const QString &path)
{
    QElapsedTimer t;
    t.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT 项目索引, 父项索引, 图片索引, 项目名称 FROM 记录 ORDER BY rec;")});
    sqlite.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <path.edb> [runs]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    QList<double> logins, filings, shell;
    for (int i = 0; i <= runs; ++i) {
        const WorkstationPaths paths = WorkstationPaths::resolve(dir.filePath(QStringLiteral("prog/qcws")),
                                                                 dir.filePath(QStringLiteral("data")),
                                                                 dir.filePath(QStringLiteral("Desktop")));
        QDir().mkpath(paths.programDir);
        Workstation ws(paths);
        ws.prepare();
        ws.setLayout(Workstation::Layout::Large);
        YesPrompt prompt;
        MainWindow window(ws, prompt);
        window.currentHour = [] { return 12; };
        window.show();
        QApplication::processEvents();
        Controls &c = window.controls();
        c.get<QLineEdit>(QStringLiteral("数据库编辑框"))->setText(path);

        QElapsedTimer t;
        t.start();
        c.get<QPushButton>(QStringLiteral("确定登录按钮"))->click();
        auto *tabs = c.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        tabs->setCurrentIndex(2);
        QTreeView *tree = c.get<QTreeView>(QStringLiteral("记录树型框"));
        tree->repaint();
        QApplication::processEvents();
        const double login = t.nsecsElapsed() / 1e6;
        if (!ws.loggedIn() || window.recordPage().model().count() == 0) {
            std::fprintf(stderr, "login failed\n");
            return 1;
        }

        tabs->setCurrentIndex(1);
        c.get<QLineEdit>(QStringLiteral("姓名编辑框"))->setText(QStringLiteral("测试"));
        t.restart();
        c.get<QPushButton>(QStringLiteral("记录备案按钮"))->click();
        const double filing = t.nsecsElapsed() / 1e6;
        window.close();
        ws.shutDown();

        const double baseline = shellRead(path);
        if (i == 0)
            continue; // warm-up
        logins << login;
        filings << filing;
        shell << baseline;
    }
    std::printf("login to the tree shown on 记录, median of %d: %.1f ms\n", runs, median(logins));
    std::printf("one filing through 记录备案, median of %d:    %.1f ms\n", runs, median(filings));
    std::printf("sqlite3 shell, tree columns, median of %d:  %.1f ms\n", runs, median(shell));
    std::printf("ratios: login / sqlite3 %.2f, filing / sqlite3 %.2f\n", median(logins) / median(shell),
                median(filings) / median(shell));
    return 0;
}
