// The one checked lookup pages build themselves with: a control of the
// tables is found with its layout's prefix; a misspelt name, or a control of
// another kind, stops the page's construction with the name in the message.

#include "Controls.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void must_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("missing");  // the name the error gives; empty when found

        QTest::newRow("large, found") << false << u"姓名编辑框"_qs << u"QLineEdit"_qs << QString();
        QTest::newRow("small, found") << true << u"姓名编辑框"_qs << u"QLineEdit"_qs << QString();
        QTest::newRow("any widget") << false << u"诊断页"_qs << u"QWidget"_qs << QString();
        QTest::newRow("large, misspelt") << false << u"姓明编辑框"_qs << u"QLineEdit"_qs << u"大姓明编辑框"_qs;
        QTest::newRow("small, misspelt") << true << u"姓明编辑框"_qs << u"QWidget"_qs << u"小姓明编辑框"_qs;
        QTest::newRow("another kind") << false << u"姓名编辑框"_qs << u"QPushButton"_qs << u"大姓名编辑框"_qs;
    }

    void must()
    {
        QFETCH(bool, small);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, missing);
        QWidget window;
        Controls controls(&window, small);
        const auto lookUp = [&]() -> QWidget * {
            if (kind == u"QLineEdit"_qs)
                return controls.must<QLineEdit>(name);
            if (kind == u"QPushButton"_qs)
                return controls.must<QPushButton>(name);
            return controls.must<QWidget>(name);
        };
        if (missing.isEmpty()) {
            QWidget *w = lookUp();
            QVERIFY(w);
            QCOMPARE(w->objectName(), controls.fullName(name));
            QVERIFY(w->inherits(kind.toLatin1().constData()));
            return;
        }
        try {
            lookUp();
            QFAIL("a missing control was returned");
        } catch (const MissingControl &e) {
            const QString what = QString::fromUtf8(e.what());
            QVERIFY2(what.contains(missing), qPrintable(what));
            QVERIFY2(what.contains(kind), qPrintable(what));
        }
    }
};

QTEST_MAIN(TestControls)
#include "tst_controls.moc"
