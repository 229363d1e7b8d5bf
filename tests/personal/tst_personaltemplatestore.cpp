/*
 * Checks the personal template store against whole-file bytes, starting from the built-in default
 * file. In that file each organ is a [section], each disease a `name=description★◎◆conclusion`
 * line, and line breaks are stored as △▲. Tests cover the outline, save, rename, mark-and-move,
 * remove, letter case, and a hand-edited file. Moves are two-step: a mark captures an organ's
 * section or a disease's line, and `move` places it relative to a target. Only the store's own
 * file is touched.
 */
#include "PendingMoveTypes.h"
#include "PersonalFiles.h"
#include "PersonalTemplateStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace PersonalFiles;

// Every change is checked against the whole file as a reader would write it
// down, starting from the built-in default file.
class TestPersonalTemplateStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Reset by `init` before every test, so each test starts from the default file.
    QString m_path;

    QByteArray bytes() const { return PersonalFiles::read(m_path); }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("个人模板.txt"));
        QVERIFY(PersonalFiles::write(m_path, bytesOf(defaultTemplates())));
    }

    void outlineInFileOrder()
    {
        const PersonalTemplateStore store(m_path);
        const auto outline = store.outline();
        // The default file has three organs, and their diseases come back in file order.
        QCOMPARE(outline.size(), 3);
        QCOMPARE(outline[0].name, QStringLiteral("肝脏"));
        QCOMPARE(outline[0].diseases, QStringList({"正常", "肝囊肿"}));
        QCOMPARE(outline[1].diseases, QStringList({"正常", "胆囊结石"}));
        QCOMPARE(outline[2].name, QStringLiteral("胰腺"));
        QCOMPARE(outline[2].diseases, QStringList({"正常", "胰腺未显示", "水肿型胰腺炎"}));
        // The gallbladder's 正常 entry reads back equal to a default-constructed `TemplateTexts`.
        QCOMPARE(store.read(QStringLiteral("胆囊"), QStringLiteral("正常")), PersonalText::TemplateTexts());
        QCOMPARE(store.read(QStringLiteral("胰腺"), QStringLiteral("胰腺未显示")).conclusion,
                 QStringLiteral("胰腺因胃肠气干扰未显示。"));
    }

    void save_data()
    {
        QTest::addColumn<QString>("organ");
        QTest::addColumn<QString>("disease");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("conclusion");
        QTest::addColumn<QStringList>("after");
        // Names lose their spaces ("肝 脏" becomes 肝脏), and texts lose trailing ASCII and full-width
        // spaces. The existing line is replaced where it stands.
        QTest::newRow("existing template in place, names typed with spaces")
            << "肝 脏" << "正常 " << "新描述  " << "新结论　"
            << QStringList{liver()[0], "正常=新描述★◎◆新结论", liver()[2]} + gallbladder() + pancreas();
        // A new disease goes after its organ's last line, with "\n" stored as △▲.
        QTest::newRow("new disease at the end of its organ")
            << "胆囊" << "胆囊息肉" << "一\n二" << "息肉"
            << liver() + gallbladder() + QStringList{"胆囊息肉=一△▲二★◎◆息肉"} + pancreas();
        // An unknown organ becomes a new section at the file's end. Empty texts leave just the
        // marker.
        QTest::newRow("new organ at the end of the file")
            << "脾 脏" << "正常" << "" << ""
            << defaultTemplates() + QStringList{"[脾脏]", "正常=★◎◆"};
        // "a\rb\r\nc" becomes a△▲b△▲c: a lone CR and a CR LF each count as one break.
        QTest::newRow("lone cr of pasted text never reaches the file")
            << "胰腺" << "x" << "a\rb\r\nc" << ""
            << defaultTemplates() + QStringList{"x=a△▲b△▲c★◎◆"};
        // Leading full-width spaces are kept; only trailing ones go.
        QTest::newRow("a full-width indent stays")
            << "胰腺" << "x" << "　　胰腺" << "　结论"
            << defaultTemplates() + QStringList{"x=　　胰腺★◎◆　结论"};
        // Brackets and '=' in names become their full-width forms, so a name can neither open a
        // section nor split a key from its value.
        QTest::newRow("profile-special characters in names")
            << "[肝脏]" << "a=b" << "d" << "c"
            << defaultTemplates() + QStringList{"[［肝脏］]", "a＝b=d★◎◆c"};
    }
    void save()
    {
        QFETCH(QString, organ);
        QFETCH(QString, disease);
        QFETCH(QString, description);
        QFETCH(QString, conclusion);
        QFETCH(QStringList, after);
        PersonalTemplateStore store(m_path);
        QVERIFY(store.save(organ, disease, description, conclusion));
        QCOMPARE(bytes(), bytesOf(after));
        // What was written reads back, line breaks as CR LF, trailing spaces gone.
        const auto texts = store.read(organ, disease);
        // The expected text follows the store's rules. Trailing spaces are trimmed, CR LF and lone
        // CR become LF, then every LF becomes CR LF. For example, "a\rb\r\nc" becomes "a\nb\nc",
        // then "a\r\nb\r\nc".
        QCOMPARE(texts.description, PersonalText::trimTrailingSpaces(description).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                        .replace(QLatin1Char('\r'), QLatin1Char('\n')).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        QCOMPARE(texts.conclusion, PersonalText::trimTrailingSpaces(conclusion));
    }

    void rename_data()
    {
        QTest::addColumn<QString>("organ");
        QTest::addColumn<QString>("disease");  // empty: rename the organ
        QTest::addColumn<QString>("newName");
        QTest::addColumn<RenameOutcome>("outcome");
        QTest::addColumn<QStringList>("after");
        const QStringList unchanged = defaultTemplates();
        // Only the header changes ("胆 道" is stored as 胆道), and `mid(1)` keeps the rest of the
        // section as it was.
        QTest::newRow("organ") << "胆囊" << "" << "胆 道" << RenameOutcome::Renamed
                               << liver() + QStringList{"[胆道]"} + gallbladder().mid(1) + pancreas();
        QTest::newRow("organ onto another organ") << "胆囊" << "" << "肝脏" << RenameOutcome::Conflict << unchanged;
        // Conflicts are found after spaces are stripped from the new name.
        QTest::newRow("organ onto another organ typed with spaces")
            << "胆囊" << "" << " 肝 脏" << RenameOutcome::Conflict << unchanged;
        // A name equal to the current one after stripping, or an empty one below, is `Unchanged`
        // and leaves the file alone.
        QTest::newRow("organ to its own name") << "胆囊" << "" << "胆 囊" << RenameOutcome::Unchanged << unchanged;
        QTest::newRow("organ to nothing") << "胆囊" << "" << "　 " << RenameOutcome::Unchanged << unchanged;
        // Only the key changes. Prefixing "多发" to the whole line works because that line starts
        // with the old key.
        QTest::newRow("disease keeps place and value")
            << "肝脏" << "肝囊肿" << "多发肝囊肿" << RenameOutcome::Renamed
            << QStringList{liver()[0], liver()[1], "多发" + liver()[2]} + gallbladder() + pancreas();
        QTest::newRow("disease onto a sibling") << "肝脏" << "肝囊肿" << "正常" << RenameOutcome::Conflict << unchanged;
        // Disease names conflict only within one organ.
        QTest::newRow("same disease name in another organ is fine")
            << "胆囊" << "胆囊结石" << "肝囊肿" << RenameOutcome::Renamed
            << liver() + QStringList{gallbladder()[0], gallbladder()[1], gallbladder()[2].replace("胆囊结石=", "肝囊肿=")} + pancreas();
    }
    void rename()
    {
        QFETCH(QString, organ);
        QFETCH(QString, disease);
        QFETCH(QString, newName);
        QFETCH(RenameOutcome, outcome);
        QFETCH(QStringList, after);
        PersonalTemplateStore store(m_path);
        const RenameOutcome got = disease.isEmpty() ? store.renameOrgan(organ, newName)
                                                    : store.renameDisease(organ, disease, newName);
        QCOMPARE(got, outcome);
        QCOMPARE(bytes(), bytesOf(after));
    }

    void move_data()
    {
        QTest::addColumn<QString>("markedOrgan");
        QTest::addColumn<QString>("markedDisease");
        QTest::addColumn<QString>("targetOrgan");
        QTest::addColumn<QString>("targetDisease");
        QTest::addColumn<MovePlace>("place");
        QTest::addColumn<MoveOutcome>("outcome");
        QTest::addColumn<QStringList>("after");
        const auto B = MovePlace::Before;
        const auto A = MovePlace::After;
        const QStringList same = defaultTemplates();
        // Rows where the marked item already stands in the asked place, or lands on itself, are
        // `Unchanged`.
        QTest::newRow("first organ after the second swaps them")
            << "肝脏" << "" << "胆囊" << "" << A << MoveOutcome::Moved << gallbladder() + liver() + pancreas();
        QTest::newRow("first organ before the second changes nothing")
            << "肝脏" << "" << "胆囊" << "" << B << MoveOutcome::Unchanged << same;
        QTest::newRow("organ after the last is the file's last section")
            << "肝脏" << "" << "胰腺" << "" << A << MoveOutcome::Moved << gallbladder() + pancreas() + liver();
        QTest::newRow("last organ before the first")
            << "胰腺" << "" << "肝脏" << "" << B << MoveOutcome::Moved << pancreas() + liver() + gallbladder();
        QTest::newRow("organ onto itself") << "胆囊" << "" << "胆囊" << "" << A << MoveOutcome::Unchanged << same;
        QTest::newRow("organ already after the target") << "胰腺" << "" << "胆囊" << "" << A << MoveOutcome::Unchanged << same;
        QTest::newRow("disease after its next sibling")
            << "肝脏" << "正常" << "肝脏" << "肝囊肿" << A << MoveOutcome::Moved
            << QStringList{liver()[0], liver()[2], liver()[1]} + gallbladder() + pancreas();
        QTest::newRow("disease already before the target")
            << "肝脏" << "正常" << "肝脏" << "肝囊肿" << B << MoveOutcome::Unchanged << same;
        // The disease line leaves the gallbladder section and is inserted before the target line
        // in the pancreas section.
        QTest::newRow("disease into another organ, before the target")
            << "胆囊" << "胆囊结石" << "胰腺" << "胰腺未显示" << B << MoveOutcome::Moved
            << liver() + gallbladder().mid(0, 2) + QStringList{pancreas()[0], pancreas()[1], gallbladder()[2], pancreas()[2], pancreas()[3]};
        // The target organ already has a disease with that name, so nothing moves.
        QTest::newRow("disease into an organ that has its name")
            << "胆囊" << "正常" << "胰腺" << "胰腺未显示" << A << MoveOutcome::DuplicateDisease << same;
        // A disease cannot be placed among organs, nor an organ among diseases. Both are refused
        // with distinct outcomes, and the file stays the same.
        QTest::newRow("disease onto an organ") << "胆囊" << "正常" << "胰腺" << "" << A << MoveOutcome::DiseaseOntoOrgan << same;
        QTest::newRow("organ onto a disease") << "胆囊" << "" << "胰腺" << "正常" << B << MoveOutcome::OrganOntoDisease << same;
    }
    void move()
    {
        QFETCH(QString, markedOrgan);
        QFETCH(QString, markedDisease);
        QFETCH(QString, targetOrgan);
        QFETCH(QString, targetDisease);
        QFETCH(MovePlace, place);
        QFETCH(MoveOutcome, outcome);
        QFETCH(QStringList, after);
        PersonalTemplateStore store(m_path);
        const PendingMove mark = markedDisease.isEmpty() ? store.markOrgan(markedOrgan)
                                                         : store.markDisease(markedOrgan, markedDisease);
        // An empty mark text would mean the marked item was not found.
        QVERIFY(!mark.text.isEmpty());
        QCOMPARE(store.move(mark, targetOrgan, targetDisease, place), outcome);
        QCOMPARE(bytes(), bytesOf(after));
    }

    void markHoldsTheWholeSectionOrLine()
    {
        const PersonalTemplateStore store(m_path);
        // An organ mark is its header and all its lines, each ended by CR LF.
        QCOMPARE(store.markOrgan(QStringLiteral("胆囊")).text, gallbladder().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        const PendingMove d = store.markDisease(QStringLiteral("胰腺"), QStringLiteral("正常"));
        // A disease mark is its one line plus the organ it came from.
        QCOMPARE(d.text, pancreas()[1]);
        QCOMPARE(d.organ, QStringLiteral("胰腺"));
    }

    // A template saved after the mark (by the other view) moves with its organ.
    void moveTakesTheSectionAsItIsNow()
    {
        PersonalTemplateStore store(m_path);
        const PendingMove mark = store.markOrgan(QStringLiteral("肝脏"));
        QVERIFY(store.save(QStringLiteral("肝脏"), QStringLiteral("脂肪肝"), QStringLiteral("d"), QStringLiteral("c")));
        // The move uses the section as it is now, including the template saved after the mark.
        QCOMPARE(store.move(mark, QStringLiteral("胰腺"), QString(), MovePlace::After), MoveOutcome::Moved);
        QCOMPARE(bytes(), bytesOf(gallbladder() + pancreas() + liver() + QStringList{"脂肪肝=d★◎◆c"}));
        // A marked item deleted meanwhile is not brought back.
        const PendingMove gone = store.markDisease(QStringLiteral("胆囊"), QStringLiteral("正常"));
        QVERIFY(store.removeDisease(QStringLiteral("胆囊"), QStringLiteral("正常")));
        const QByteArray before = bytes();
        // A mark whose item has since been removed gives `Failed`, and the file is left byte for
        // byte unchanged.
        QCOMPARE(store.move(gone, QStringLiteral("胰腺"), QStringLiteral("胰腺未显示"), MovePlace::After), MoveOutcome::Failed);
        QCOMPARE(bytes(), before);
    }

    // Letter case does not make a second organ: the profile would read one.
    void namesIgnoreLetterCase()
    {
        PersonalTemplateStore store(m_path);
        QVERIFY(store.save(QStringLiteral("Liver"), QStringLiteral("cyst"), QStringLiteral("a"), QString()));
        QVERIFY(store.save(QStringLiteral("LIVER"), QStringLiteral("CYST"), QStringLiteral("b"), QString()));
        // The second save hit the same entry: header and key keep their first spelling, while the
        // value becomes "b".
        QCOMPARE(bytes(), bytesOf(defaultTemplates() + QStringList{"[Liver]", "cyst=b★◎◆"}));
        // A rename onto another organ's name differing only in case is a conflict.
        QCOMPARE(store.renameOrgan(QStringLiteral("胆囊"), QStringLiteral("liver")), RenameOutcome::Conflict);
        // A case-only rename of an organ's own name counts as `Renamed` and takes the new
        // spelling.
        QCOMPARE(store.renameOrgan(QStringLiteral("Liver"), QStringLiteral("LIVER")), RenameOutcome::Renamed);
        QCOMPARE(store.organs(), QStringList({"肝脏", "胆囊", "胰腺", "LIVER"}));
    }

    void remove()
    {
        PersonalTemplateStore store(m_path);
        QVERIFY(store.removeDisease(QStringLiteral("胰腺"), QStringLiteral("正常")));
        QCOMPARE(bytes(), bytesOf(liver() + gallbladder() + QStringList{pancreas()[0], pancreas()[2], pancreas()[3]}));
        QVERIFY(store.removeOrgan(QStringLiteral("胆囊")));
        QCOMPARE(bytes(), bytesOf(liver() + QStringList{pancreas()[0], pancreas()[2], pancreas()[3]}));
    }

    // Blank lines, comments, a section twice, bytes that are not GBK and a
    // value beyond the read buffer: the file loads, and a save keeps the rest.
    void handEditedFileKeepsItsOtherEntries()
    {
        // Six thousand 'x' bytes, the marker, then 尾; 5000 'y' bytes follow before the line ends,
        // pushing the value past the read limit.
        const QByteArray longValue = QByteArray(6000, 'x') + TextCodec::encode(QStringLiteral("★◎◆尾"));
        // The file adds a comment line, blank lines, a line with bytes that are not GBK, and a
        // second [肝脏] section.
        QByteArray file = bytesOf(liver()) + "\r\n; a comment\r\n\r\n" + bytesOf(gallbladder())
                          + "bad=\x81\x20\xff\xfe" + "\r\n" + bytesOf({QStringLiteral("[肝脏]"), QStringLiteral("脂肪肝=d★◎◆c")})
                          + TextCodec::encode(QStringLiteral("[胰腺]\r\n长=")) + longValue + QByteArray(5000, 'y') + "\r\n";
        QVERIFY(PersonalFiles::write(m_path, file));
        PersonalTemplateStore store(m_path);
        const auto outline = store.outline();
        // The repeated [肝脏] section adds no fourth organ.
        QCOMPARE(outline.size(), 3);
        // The line with bad bytes still counts as a disease under its key.
        QCOMPARE(outline[1].diseases, QStringList({"正常", "胆囊结石", "bad"}));
        const auto longTexts = store.read(QStringLiteral("胰腺"), QStringLiteral("长"));
        QCOMPARE(longTexts.description, QString(6000, QLatin1Char('x')));
        // The read stops at `ValueByteLimit` bytes. The 6000-byte description and the 6-byte
        // marker come first (three symbols, two bytes each in GBK), and the conclusion gets the
        // remainder.
        QCOMPARE(TextCodec::byteLength(longTexts.conclusion), PersonalText::ValueByteLimit - 6000 - 6);

        // A save must rewrite only its own section and keep every hand-edited line below.
        QVERIFY(store.save(QStringLiteral("胆囊"), QStringLiteral("胆囊息肉"), QStringLiteral("p"), QString()));
        const QByteArray after = bytes();
        QVERIFY(after.contains(TextCodec::encode(QStringLiteral("[肝脏]\r\n脂肪肝=d★◎◆c\r\n"))));
        // The long line is kept whole, beyond what a read returns.
        QVERIFY(after.contains(longValue + QByteArray(5000, 'y') + "\r\n"));
        QVERIFY(after.contains("; a comment\r\n"));
        QVERIFY(after.contains(TextCodec::encode(gallbladder()[2] + QStringLiteral("\r\n"))));
        // The new disease lands in the gallbladder section after the bad line.
        QVERIFY(after.contains(TextCodec::encode(QStringLiteral("胆囊息肉=p★◎◆\r\n"))));
        QCOMPARE(store.diseases(QStringLiteral("胆囊")), QStringList({"正常", "胆囊结石", "bad", "胆囊息肉"}));
        // Reads of the liver still come from the first [肝脏] section.
        QCOMPARE(store.read(QStringLiteral("肝脏"), QStringLiteral("肝囊肿")).conclusion, QStringLiteral("肝囊肿。"));
    }
};

QTEST_GUILESS_MAIN(TestPersonalTemplateStore)
#include "tst_personaltemplatestore.moc"
