/*
 * A group box for editing the DICOM connection settings loaded from the profile: station title,
 * worklist and PACS peers, and the receiver. Every toggle or finished edit calls store. store
 * rebuilds the settings from all boxes, corrects invalid entries, and saves and emits
 * settingsChanged only when the settings differ. The test buttons run a DICOM echo through
 * QtConcurrent, and the result is shown when m_echo finishes.
 */
#include "DicomSettingsPanel.h"

#include "DicomEcho.h"
#include "UserPrompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QtConcurrent/QtConcurrentRun>

namespace {

QValidator *aeTitleValidator(QObject *parent)
{
    // Printable ASCII without the backslash, at most 16 characters.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x5B\\x5D-\\x7E]{0,16}")), parent);
}

} // namespace

DicomSettingsPanel::DicomSettingsPanel(Profile &profile, UserPrompt &prompt, QWidget *parent)
    : QGroupBox(QStringLiteral("DICOM连接"), parent)
    , m_profile(profile)
    , m_prompt(prompt)
    , m_settings(DicomSettings::load(profile))
{
    setObjectName(QStringLiteral("DICOM连接分组框"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("本机AE标题"), this), 0, 0);
    m_station = new QLineEdit(m_settings.stationAeTitle, this);
    m_station->setObjectName(QStringLiteral("本机AE标题编辑框"));
    m_station->setValidator(aeTitleValidator(m_station));
    grid->addWidget(m_station, 0, 1, 1, 2);
    // Row 0 holds the station, row 1 the headers, rows 2 and 3 the peers and row 4 the receiver.
    // The host column stretches twice as much as the others.
    for (int column = 1; column <= 4; ++column)
        grid->setColumnStretch(column, column == 2 ? 2 : 1);
    grid->addWidget(new QLabel(QStringLiteral("AE标题"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("地址"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("端口"), this), 1, 3);
    m_worklist = addPeer(grid, 2, QStringLiteral("工作列表"), QStringLiteral("工作列表"), m_settings.worklist, false);
    m_pacs = addPeer(grid, 3, QStringLiteral("PACS"), QStringLiteral("PACS"), m_settings.pacs, true);
    m_receive = new QCheckBox(QStringLiteral("设备接收"), this);
    m_receive->setObjectName(QStringLiteral("接收启用选择框"));
    m_receive->setToolTip(QStringLiteral("接收超声设备发来的图像和测量报告（DICOM存储服务，本机AE标题）"));
    m_receive->setChecked(m_settings.receiver.enabled);
    m_callers = new QLineEdit(m_settings.receiver.callers.join(QLatin1Char(' ')), this);
    m_callers->setObjectName(QStringLiteral("接收设备AE编辑框"));
    m_callers->setPlaceholderText(QStringLiteral("允许的设备AE标题，空为任意"));
    m_receivePort = new QSpinBox(this);
    m_receivePort->setObjectName(QStringLiteral("接收端口框"));
    m_receivePort->setRange(1, 65535);
    m_receivePort->setValue(m_settings.receiver.port);
    grid->addWidget(m_receive, 4, 0);
    grid->addWidget(m_callers, 4, 1, 1, 2);
    grid->addWidget(m_receivePort, 4, 3);
    connect(m_receive, &QCheckBox::toggled, this, &DicomSettingsPanel::store);
    connect(m_callers, &QLineEdit::editingFinished, this, &DicomSettingsPanel::store);
    connect(m_receivePort, &QSpinBox::editingFinished, this, &DicomSettingsPanel::store);
    connect(m_station, &QLineEdit::editingFinished, this, &DicomSettingsPanel::store);
    connect(&m_echo, &QFutureWatcher<DicomResult>::finished, this, [this] {
        const DicomResult result = m_echo.result();
        // Both test buttons are enabled again, whichever peer was tested.
        m_worklist.test->setEnabled(true);
        m_pacs.test->setEnabled(true);
        m_prompt.message(QStringLiteral("提示"), result.message,
                         result.ok ? UserPrompt::Icon::Information : UserPrompt::Icon::Exclamation);
    });
}

DicomSettingsPanel::PeerBoxes DicomSettingsPanel::addPeer(QGridLayout *grid, int row, const QString &caption,
                                                         const QString &prefix, const DicomPeer &peer, bool pacs)
{
    PeerBoxes b;
    b.enabled = new QCheckBox(caption, this);
    // Object names are prefix plus role, for example "PACS" + "端口框" gives "PACS端口框".
    b.enabled->setObjectName(prefix + QStringLiteral("启用选择框"));
    b.enabled->setChecked(peer.enabled);
    b.aeTitle = new QLineEdit(peer.aeTitle, this);
    b.aeTitle->setObjectName(prefix + QStringLiteral("AE标题编辑框"));
    b.aeTitle->setValidator(aeTitleValidator(b.aeTitle));
    b.host = new QLineEdit(peer.host, this);
    b.host->setObjectName(prefix + QStringLiteral("地址编辑框"));
    b.port = new QSpinBox(this);
    b.port->setObjectName(prefix + QStringLiteral("端口框"));
    b.port->setRange(1, 65535);
    b.port->setValue(peer.port);
    b.test = new QPushButton(QStringLiteral("测试连接"), this);
    b.test->setObjectName(prefix + QStringLiteral("测试连接按钮"));
    grid->addWidget(b.enabled, row, 0);
    grid->addWidget(b.aeTitle, row, 1);
    grid->addWidget(b.host, row, 2);
    grid->addWidget(b.port, row, 3);
    grid->addWidget(b.test, row, 4);
    connect(b.enabled, &QCheckBox::toggled, this, &DicomSettingsPanel::store);
    connect(b.aeTitle, &QLineEdit::editingFinished, this, &DicomSettingsPanel::store);
    connect(b.host, &QLineEdit::editingFinished, this, &DicomSettingsPanel::store);
    connect(b.port, &QSpinBox::editingFinished, this, &DicomSettingsPanel::store);
    // pacs chooses which peer's stored settings the test uses.
    connect(b.test, &QPushButton::clicked, this, [this, pacs] { testConnection(pacs); });
    return b;
}

void DicomSettingsPanel::store()
{
    DicomSettings s;
    const QString station = m_station->text().trimmed();
    // An invalid station title keeps the previous one and puts it back into the box. A valid one
    // with surrounding spaces is written back trimmed.
    s.stationAeTitle = isValidAeTitle(station) ? station : m_settings.stationAeTitle;
    if (s.stationAeTitle != station)
        m_station->setText(s.stationAeTitle);
    auto read = [](const PeerBoxes &b) {
        // Peer fields are only trimmed here; the AE title's form is limited by its validator.
        return DicomPeer{b.enabled->isChecked(), b.aeTitle->text().trimmed(), b.host->text().trimmed(), b.port->value()};
    };
    s.worklist = read(m_worklist);
    s.pacs = read(m_pacs);
    QStringList invalid;
    // aeTitleList drops each invalid caller title into invalid. The box is then rewritten with the
    // kept titles, separated by spaces.
    s.receiver = {m_receive->isChecked(), m_receivePort->value(), aeTitleList(m_callers->text(), &invalid)};
    if (!invalid.isEmpty())
        m_prompt.message(QStringLiteral("提示"),
                         QStringLiteral("“%1”不是有效的AE标题，已忽略。").arg(invalid.join(QStringLiteral("”“"))),
                         UserPrompt::Icon::Exclamation);
    m_callers->setText(s.receiver.callers.join(QLatin1Char(' ')));
    // Equal settings are neither saved nor emitted, so repeated editingFinished signals cost
    // nothing.
    if (s == m_settings)
        return;
    m_settings = s;
    // A failed save is reported, but the new settings are still kept and emitted.
    if (!m_settings.save(m_profile))
        m_prompt.message(QStringLiteral("提示"), QStringLiteral("DICOM设置未能写入设置文件。"), UserPrompt::Icon::Exclamation);
    emit settingsChanged(m_settings);
}

void DicomSettingsPanel::testConnection(bool pacs)
{
    // A second test while one runs is ignored.
    if (m_echo.isRunning())
        return;
    // store runs first, so the test uses what the boxes show.
    store();
    const DicomPeer peer = pacs ? m_settings.pacs : m_settings.worklist;
    const QString station = m_settings.stationAeTitle;
    m_worklist.test->setEnabled(false);
    m_pacs.test->setEnabled(false);
    // Station and peer are copied into the task, so the worker never reads the panel. Both buttons
    // stay disabled until the finished handler runs, and the echo waits up to 5 seconds.
    m_echo.setFuture(QtConcurrent::run([station, peer] { return echoDicomPeer(station, peer, 5); }));
}
