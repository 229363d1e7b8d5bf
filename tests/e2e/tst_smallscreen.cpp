// The main window on the screen it is started on (run at 1024 × 768 and at
// 1280 × 1024): the window inside the screen's available area, every shown
// control inside the window, every caption on one line inside its control,
// the captured-image list tall enough for a thumbnail and its caption. Each
// page is saved as a screenshot of the whole screen.

#include "CapturePage.h"
#include "OrganCheckBox.h"
#include "StartRoutine.h"
#include "WorkstationFixture.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Inside a scrolled view a control may lie outside on purpose.
bool insideScrolledView(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && area->viewport() == p)
            return true;
    }
    return false;
}

// The width a control's caption has, or -1 for a control without one.
int captionRoom(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || label->text().contains(QLatin1Char('\n'))
            || label->textFormat() == Qt::RichText)
            return -1;
        return label->contentsRect().width() - 2 * label->margin() - label->indent();
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        auto *b = static_cast<const QAbstractButton *>(w);
        if (b->text().isEmpty())
            return -1;
        QStyleOptionButton option;
        option.initFrom(b);
        option.text = b->text();
        const QRect contents = b->style()->subElementRect(
            qobject_cast<const QCheckBox *>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, b);
        return b->rect().right() - contents.left() + 1;
    }
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text().isEmpty() ? -1 : b->width() - 4;
    return -1;
}

QString captionOf(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text().remove(QLatin1Char('&'));
    return {};
}

} // namespace

class TestSmallScreen : public QObject
{
    Q_OBJECT

    QString m_screen;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QSKIP("needs a real X server");
        const QSize size = QGuiApplication::primaryScreen()->geometry().size();
        m_screen = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    }

    void windowAndPages_data()
    {
        QTest::addColumn<bool>("small");
        const int height = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 0;
        // The layout the start routine takes on this screen, and the small
        // one as a user may force it.
        const bool chosenSmall = StartRoutine::useSmallLayout(height, false);
        QTest::newRow(chosenSmall ? "small (chosen)" : "large (chosen)") << chosenSmall;
        if (!chosenSmall)
            QTest::newRow("small (forced)") << true;
    }

    void windowAndPages()
    {
        QFETCH(bool, small);
        WorkstationFixture f(small);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QScreen *screen = f.window->screen();
        const QRect area = screen->availableGeometry();
        // The place is settled once the window is mapped.
        QTRY_VERIFY2(area.contains(f.window->frameGeometry()),
                     qPrintable(QStringLiteral("window %1,%2 %3×%4 outside %5×%6")
                                    .arg(f.window->frameGeometry().x())
                                    .arg(f.window->frameGeometry().y())
                                    .arg(f.window->frameGeometry().width())
                                    .arg(f.window->frameGeometry().height())
                                    .arg(area.width())
                                    .arg(area.height())));

        auto *tabs = f.get<QTabWidget>(QStringLiteral("主高级选择夹"));
        for (int i = 1; i < tabs->count(); ++i)
            tabs->setTabEnabled(i, true);
        const QString shots = QStringLiteral(QCWS_SCREENSHOT_DIR);
        QDir().mkpath(shots);
        const QRect inside = f.window->rect();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QTest::qWait(50);
            QStringList faults;
            for (QWidget *w : f.window->findChildren<QWidget *>()) {
                if (!w->isVisible() || w->isWindow() || insideScrolledView(w, f.window.get()))
                    continue;
                const QRect r(w->mapTo(f.window.get(), QPoint(0, 0)), w->size());
                if (!inside.contains(r))
                    faults << QStringLiteral("outside: %1 %2,%3 %4×%5")
                                  .arg(w->objectName(), QString::number(r.x()), QString::number(r.y()))
                                  .arg(r.width())
                                  .arg(r.height());
                if (auto *box = qobject_cast<OrganCheckBox *>(w)) {
                    // Drawn on one line; narrower only as far as it stays legible.
                    if (box->captionScale() < 0.75)
                        faults << QStringLiteral("caption squeezed: %1 (%2)").arg(box->text()).arg(box->captionScale());
                    continue;
                }
                const int room = captionRoom(w);
                const QString caption = captionOf(w);
                if (room >= 0 && w->fontMetrics().horizontalAdvance(caption) > room)
                    faults << QStringLiteral("caption does not fit: %1 “%2” (%3 > %4)")
                                  .arg(w->objectName(), caption)
                                  .arg(w->fontMetrics().horizontalAdvance(caption))
                                  .arg(room);
            }
            const QString shot = QStringLiteral("%1/screen-%2-%3-page%4.png")
                                     .arg(shots, m_screen, small ? QStringLiteral("small") : QStringLiteral("large"))
                                     .arg(page);
            QVERIFY(screen->grabWindow(0).save(shot));
            QVERIFY2(faults.isEmpty(), qPrintable(tabs->tabText(page) + QStringLiteral(": ") + faults.join(QStringLiteral("; "))));
        }

        // The captured-image list shows each picture with its caption under
        // it, whole, inside the list's height.
        tabs->setCurrentIndex(1);
        const QString still = f.db(QStringLiteral("still 10时05分07秒.jpg"));
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(still));
        f.window->capturePage().images().add(still);
        auto *list = f.get<QListWidget>(QStringLiteral("截图超级列表框"));
        QCOMPARE(list->count(), 1);
        QTest::qWait(50);
        const QRect item = list->visualItemRect(list->item(0));
        QVERIFY2(list->viewport()->rect().contains(item),
                 qPrintable(QStringLiteral("item %1×%2 in a list %3 high").arg(item.width()).arg(item.height())
                                .arg(list->viewport()->height())));
        QVERIFY(list->iconSize().height() >= 36);
        QVERIFY(screen->grabWindow(0).save(QStringLiteral("%1/screen-%2-%3-list.png")
                                               .arg(shots, m_screen, small ? QStringLiteral("small") : QStringLiteral("large"))));

        // The small panel's second page is named on the button that leads to it.
        if (small) {
            tabs->setCurrentIndex(1);
            auto *next = f.window->findChild<QToolButton *>(QStringLiteral("图形按钮1"));
            QVERIFY(next && next->isVisible());
            QVERIFY(next->text().contains(QStringLiteral("其他器官")));
        }
    }
};

QTEST_MAIN(TestSmallScreen)
#include "tst_smallscreen.moc"
