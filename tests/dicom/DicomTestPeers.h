/*
 * Helpers that start DCMTK tools on the local machine and wait for them. freePort and waitForPort
 * let a test pick a port for a listener and wait until it accepts. run executes a tool and returns
 * its output. worklistDump and writeWorklistFile write worklist entries as dumps and turn them
 * into .wl files.
 */
#pragma once

// Real DCMTK peers for the tests, on 127.0.0.1: free ports, waiting for a
// listener, worklist files made with dump2dcm.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

inline int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe is closed when it goes out of scope, so
    // the returned port is unbound again.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline bool waitForPort(int port)
{
    QElapsedTimer clock;
    clock.start();
    // Each attempt waits up to 200 ms for a connection and then sleeps 50 ms, for at most 10 s in
    // all.
    while (clock.elapsed() < 10000) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(200))
            return true;
        QTest::qWait(50);
    }
    return false;
}

inline QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    // The wait is capped at 30 s. Standard output is returned first, followed by standard error.
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A worklist file from a dump written in the given encoding.
inline void writeWorklistFile(const QString &folder, const QString &name, const QString &dump, const char *encoding)
{
    QStringEncoder encoder(encoding);
    // A failed QVERIFY records the failure and returns from this helper only.
    QVERIFY(encoder.isValid());
    const QString dumpPath = QDir(folder).filePath(name + QStringLiteral(".dump"));
    QFile f(dumpPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(encoder.encode(dump));
    f.close();
    int code = -1;
    const QString out = run(QStringLiteral("dump2dcm"), {dumpPath, QDir(folder).filePath(name + QStringLiteral(".wl"))}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    // The intermediate dump is removed once dump2dcm succeeds. The .wl file stays in the folder.
    QFile::remove(dumpPath);
}

inline QString worklistDump(const QString &charset, const QString &name, const QString &birth, const QString &date,
                     const QString &time, const QString &id)
{
    QString d;
    // An empty charset leaves the attribute out, so the file carries no declared character set.
    if (!charset.isEmpty())
        d += QStringLiteral("(0008,0005) CS [%1]\n").arg(charset);
    d += QStringLiteral("(0008,0050) SH [ACC%1]\n").arg(id);
    d += QStringLiteral("(0008,0090) PN [李医生]\n");
    d += QStringLiteral("(0010,0010) PN [%1]\n").arg(name);
    d += QStringLiteral("(0010,0020) LO [P%1]\n").arg(id);
    // isNull is used rather than isEmpty, so an empty but non-null birth date still writes an
    // empty DA value.
    if (!birth.isNull())
        d += QStringLiteral("(0010,0030) DA [%1]\n").arg(birth);
    d += QStringLiteral("(0010,0040) CS [F]\n");
    // id makes the accession, patient, study and admission identifiers differ from one entry to
    // the next.
    d += QStringLiteral("(0020,000d) UI [1.2.826.0.1.3680043.2.1545.%1]\n").arg(id);
    d += QStringLiteral("(0032,1033) LO [外科]\n");
    d += QStringLiteral("(0032,1060) LO [腹部超声]\n");
    d += QStringLiteral("(0038,0010) LO [ZY%1]\n").arg(id);
    d += QStringLiteral("(0040,0100) SQ (Sequence with undefined length)\n"
                        "(fffe,e000) na (Item with undefined length)\n"
                        "(0008,0060) CS [US]\n"
                        "(0040,0001) AE [QCWS]\n");
    d += QStringLiteral("(0040,0002) DA [%1]\n(0040,0003) TM [%2]\n").arg(date, time);
    d += QStringLiteral("(0040,0007) LO [腹部]\n"
                        "(fffe,e00d) na (ItemDelimitationItem)\n"
                        "(fffe,e0dd) na (SequenceDelimitationItem)\n");
    return d;
}

} // namespace
