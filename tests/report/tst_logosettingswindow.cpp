/*
 * Drives LogoSettingsWindow through its child widgets, found by object name, and checks both what
 * it shows and what it writes. Each window gets its starting LogoSettings, the path the custom
 * logo is copied to, a LogoSettingsWriter and a callback standing in for the file picker; an empty
 * string from the callback acts as a cancel. RecordingWriter keeps every write under
 * "section/key", so a test can read the last value or see that nothing was written. The
 * logoChanged, logoShown and logoNotTaken signals are counted through lambdas connected before the
 * click that triggers them.
 */
#include "LogoSettingsWindow.h"
#include "ReportLogo.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Always reports success, so the failures these tests provoke are only in reading or copying the
// chosen picture.
struct RecordingWriter : LogoSettingsWriter
{
    QMap<QString, QString> values; // "section/key" → value
    bool write(const QString &section, const QString &key, const QString &value) override
    {
        // A repeated key overwrites, so values holds the latest write for each key, which is what
        // each QCOMPARE below reads.
        values[section + u'/' + key] = value;
        return true;
    }
};

} // namespace

class TestLogoSettingsWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A non-ASCII file name inside the temporary folder, so the copy and the load go through a
    // Unicode path.
    QString customFile() const { return m_dir.filePath(QStringLiteral("标志图片.bmp")); }

private slots:
    // Runs before each test function and each data row, so a custom logo copied by one test is
    // gone before the next; the tests that expect no custom file rely on this.
    void init() { QFile::remove(customFile()); }

    void millimetreText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stored");
        // Values are kept in hundredths of a millimetre: "2.5" is 250.
        QTest::newRow("2.5") << QStringLiteral("2.5") << 250;
        QTest::newRow("-1") << QStringLiteral("-1") << -100;
        // Both the ASCII space and the ideographic space U+3000 are dropped, leaving "1.2", which
        // is 120.
        QTest::newRow("blanks removed") << QStringLiteral(" 1 .2\u3000") << 120;
        // -0.019 mm is -1.9 hundredths; truncation towards zero gives -1, where flooring would
        // give -2.
        QTest::newRow("truncated towards zero") << QStringLiteral("-0.019") << -1;
        // 0.29 × 100 in double arithmetic comes out just under 29, so a plain
        // multiply-and-truncate would give 28; the expected 29 needs the text converted without
        // that loss.
        QTest::newRow("0.29 is 29, not 28") << QStringLiteral("0.29") << 29;
        // Unparsable text and empty text both store 0 rather than failing.
        QTest::newRow("not a number") << QStringLiteral("abc") << 0;
        QTest::newRow("empty") << QString() << 0;
    }
    void millimetreText()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        QCOMPARE(MillimetreBox::hundredths(text), stored);
    }

    // The four boxes show "-999.9" whole beside their spinners.
    void boxesAreWideEnough()
    {
        RecordingWriter writer;
        // -99990 hundredths shows as "-999.9", the string each box is measured against below.
        LogoSettingsWindow window(LogoSettings{LogoKind::Custom, -99990, 0, 0, 0}, customFile(), writer, {});
        window.show();
        // Waits until the window is on screen, so the layout has given the boxes their real sizes
        // before they are measured.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char *name : {"横移编辑框", "纵移编辑框", "增宽编辑框", "增高编辑框"}) {
            auto *box = window.findChild<MillimetreBox *>(QString::fromUtf8(name));
            auto *edit = box->findChild<QLineEdit *>();
            QVERIFY(edit);
            const int needed = edit->fontMetrics().horizontalAdvance(QStringLiteral("-999.9"));
            // The room the text actually gets: the line edit's contents minus its text margins.
            const QRect text = edit->contentsRect().marginsRemoved(edit->textMargins());
            QVERIFY2(text.width() >= needed,
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(QString::fromUtf8(name)).arg(text.width()).arg(needed)));
            // Each box must also end inside the window rather than be cut off at its right edge.
            QVERIFY(box->geometry().right() < window.width());
        }
        QCOMPARE(window.findChild<MillimetreBox *>(QStringLiteral("横移编辑框"))->text(), QStringLiteral("-999.9"));
    }

    // 2.5 → 250; 右移 → 3.5 and 350; spinner up → 3.6 and 360; −1 → −100;
    // a reset button → 0.
    void offsetsAreWrittenAtOnce()
    {
        RecordingWriter writer;
        LogoSettingsWindow window(LogoSettings{LogoKind::Custom, 0, 0, 0, 0}, customFile(), writer, {});
        auto *x = window.findChild<MillimetreBox *>(QStringLiteral("横移编辑框"));
        auto *y = window.findChild<MillimetreBox *>(QStringLiteral("纵移编辑框"));
        QVERIFY(x && y);

        x->setText(QStringLiteral("2.5"));
        // Setting the text writes at once, with no separate apply step.
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbhy")), QStringLiteral("250"));
        // 右移按钮 adds 1 mm: 2.5 becomes 3.5, and 350 is written.
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("右移按钮")), Qt::LeftButton);
        QCOMPARE(x->text(), QStringLiteral("3.5"));
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbhy")), QStringLiteral("350"));
        // A spinner step is 0.1 mm, ten hundredths: 350 becomes 360.
        x->stepUp();
        QCOMPARE(x->text(), QStringLiteral("3.6"));
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbhy")), QStringLiteral("360"));
        // settings() follows the same value that was written.
        QCOMPARE(window.settings().offsetX, 360);

        y->setText(QStringLiteral("-1"));
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbzy")), QStringLiteral("-100"));
        y->stepDown();
        QCOMPARE(y->text(), QStringLiteral("-1.1"));
        // 默认上边按钮 resets the vertical box to 0 and writes "0".
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("默认上边按钮")), Qt::LeftButton);
        QCOMPARE(y->text(), QStringLiteral("0"));
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbzy")), QStringLiteral("0"));

        // The size buttons start from 0 and move 1 mm per click, so a single click writes 100 or
        // -100.
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("增大高度按钮")), Qt::LeftButton);
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbzg")), QStringLiteral("100"));
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("减小宽度按钮")), Qt::LeftButton);
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/tbzk")), QStringLiteral("-100"));
    }

    void openingShowsTheStoredValues()
    {
        RecordingWriter writer;
        // Hidden leaves both radio buttons unchecked and no logo image; 1234 hundredths keeps both
        // decimals, "12.34", while -100 shows as "-1".
        LogoSettingsWindow window(LogoSettings{LogoKind::Hidden, 250, -100, 0, 1234}, customFile(), writer, {});
        QCOMPARE(window.findChild<MillimetreBox *>(QStringLiteral("横移编辑框"))->text(), QStringLiteral("2.5"));
        QCOMPARE(window.findChild<MillimetreBox *>(QStringLiteral("纵移编辑框"))->text(), QStringLiteral("-1"));
        QCOMPARE(window.findChild<MillimetreBox *>(QStringLiteral("增高编辑框"))->text(), QStringLiteral("12.34"));
        QVERIFY(!window.findChild<QRadioButton *>(QStringLiteral("默认标志单选框"))->isChecked());
        QVERIFY(!window.findChild<QRadioButton *>(QStringLiteral("自选标志单选框"))->isChecked());
        QVERIFY(window.logoImage().isNull());
        QCOMPARE(window.settings().extraHeight, 1234);
    }

    void customLogoWithoutAFileAsksAndCancelKeepsBuiltIn()
    {
        RecordingWriter writer;
        int asked = 0;
        // Default LogoSettings are BuiltIn; the callback counts its calls and returns an empty
        // string, as a cancelled picker would.
        LogoSettingsWindow window(LogoSettings{}, customFile(), writer, [&] { ++asked; return QString(); });
        auto *builtIn = window.findChild<QRadioButton *>(QStringLiteral("默认标志单选框"));
        auto *custom = window.findChild<QRadioButton *>(QStringLiteral("自选标志单选框"));
        QVERIFY(builtIn->isChecked());
        // Choosing 自选 with no custom file on disk asks for one; after the cancel the built-in
        // button is checked again and no logo kind is written.
        QTest::mouseClick(custom, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY(builtIn->isChecked());
        QVERIFY(!custom->isChecked());
        QCOMPARE(window.settings().kind, LogoKind::BuiltIn);
        QVERIFY(!writer.values.contains(QStringLiteral("BZTP/bztp")));
    }

    // A JPEG chosen as the custom logo is kept byte for byte as 标志图片.bmp
    // and still loads.
    void jpegChosenAsCustomLogo()
    {
        const QString jpeg = m_dir.filePath(QStringLiteral("chosen.jpg"));
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(jpeg, "JPEG"));

        RecordingWriter writer;
        // Starts from Hidden, so the switch to Custom shows up as a single logoChanged.
        LogoSettingsWindow window(LogoSettings{LogoKind::Hidden}, customFile(), writer, [&] { return jpeg; });
        int shown = 0;
        QList<LogoKind> kinds;
        connect(&window, &LogoSettingsWindow::logoShown, this, [&] { ++shown; });
        connect(&window, &LogoSettingsWindow::logoChanged, this,
                [&](const LogoSettings &s, const QImage &) { kinds << s.kind; });
        // 浏览标志 calls the callback, which returns the JPEG path; the window copies that file to
        // customFile() and switches to 自选.
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("浏览标志")), Qt::LeftButton);

        QFile a(jpeg), b(customFile());
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The copy matches byte for byte: the JPEG is not re-encoded despite the .bmp name.
        QCOMPARE(b.readAll(), a.readAll());
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/bztp")), QStringLiteral("自选"));
        QVERIFY(window.findChild<QRadioButton *>(QStringLiteral("自选标志单选框"))->isChecked());
        QVERIFY(!window.findChild<QRadioButton *>(QStringLiteral("默认标志单选框"))->isChecked());
        QCOMPARE(window.logoImage().size(), QSize(40, 40));
        QVERIFY(!window.findChild<QLabel *>(QStringLiteral("标志图片框"))->pixmap().isNull());
        // The single click gives exactly one logoChanged carrying Custom and one logoShown.
        QCOMPARE(kinds, QList<LogoKind>{LogoKind::Custom});
        QCOMPARE(shown, 1);

        // With the file there, the built-in and custom buttons switch freely.
        QTest::mouseClick(window.findChild<QRadioButton *>(QStringLiteral("默认标志单选框")), Qt::LeftButton);
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/bztp")), QStringLiteral("默认"));
        QCOMPARE(window.logoImage().size(), ReportLogo::builtIn().size());
        QTest::mouseClick(window.findChild<QRadioButton *>(QStringLiteral("自选标志单选框")), Qt::LeftButton);
        QCOMPARE(writer.values.value(QStringLiteral("BZTP/bztp")), QStringLiteral("自选"));
        QCOMPARE(window.logoImage().size(), QSize(40, 40));
    }

    // A picture that cannot be read or copied leaves the logo as it was: no
    // switch to 自选 over a missing or half-written file, and the user is told.
    void customLogoNotTaken_data()
    {
        // The three rows fail in different ways: the chosen file does not exist, it is a folder,
        // or the folder of the target does not exist.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        QTest::newRow("picture missing") << "missing.jpg" << "标志图片.bmp";
        QTest::newRow("picture is a folder") << "folder" << "标志图片.bmp";
        QTest::newRow("target folder missing") << "chosen.jpg" << "nowhere/标志图片.bmp";
    }
    void customLogoNotTaken()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(m_dir.filePath(QStringLiteral("chosen.jpg")), "JPEG"));
        // Made for every row, but only the "picture is a folder" row points the callback at it.
        QDir(m_dir.path()).mkpath(QStringLiteral("folder"));
        const QString path = m_dir.filePath(chosen);

        RecordingWriter writer;
        // Starts from BuiltIn; the target comes from the row, so "nowhere/" makes the copy itself
        // fail.
        LogoSettingsWindow window(LogoSettings{LogoKind::BuiltIn}, m_dir.filePath(target), writer, [&] { return path; });
        QStringList told;
        int changed = 0;
        connect(&window, &LogoSettingsWindow::logoNotTaken, this, [&](const QString &m) { told << m; });
        connect(&window, &LogoSettingsWindow::logoChanged, this, [&] { ++changed; });
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("浏览标志")), Qt::LeftButton);

        // Exactly one message, and no logoChanged, no write and no file left at the target; the
        // window stays on the built-in logo.
        QCOMPARE(told.size(), 1);
        QVERIFY(told.first().startsWith(QStringLiteral("自选标志未能使用")));
        QCOMPARE(changed, 0);
        QVERIFY(!writer.values.contains(QStringLiteral("BZTP/bztp")));
        QVERIFY(!QFile::exists(m_dir.filePath(target)));
        QVERIFY(window.findChild<QRadioButton *>(QStringLiteral("默认标志单选框"))->isChecked());
        QVERIFY(!window.findChild<QRadioButton *>(QStringLiteral("自选标志单选框"))->isChecked());
        QCOMPARE(window.settings().kind, LogoKind::BuiltIn);
    }

    void builtInLogoIsThere()
    {
        const QImage logo = ReportLogo::builtIn();
        QVERIFY(!logo.isNull());
        // The built-in image is square.
        QCOMPARE(logo.width(), logo.height());
        // Names and kinds map both ways; an empty name falls back to BuiltIn.
        QCOMPARE(logoKindFromName(QStringLiteral("自选")), LogoKind::Custom);
        QCOMPARE(logoKindFromName(QStringLiteral("不显")), LogoKind::Hidden);
        QCOMPARE(logoKindFromName(QString()), LogoKind::BuiltIn);
        QCOMPARE(logoKindName(LogoKind::BuiltIn), QStringLiteral("默认"));
    }
};

// QTEST_MAIN gives these widget tests a full application object, unlike the GUI-less main of the
// layout tests.
QTEST_MAIN(TestLogoSettingsWindow)
#include "tst_logosettingswindow.moc"
