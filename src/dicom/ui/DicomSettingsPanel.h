#pragma once

#include "DicomResult.h"
#include "DicomSettings.h"

#include <QFutureWatcher>
#include <QGroupBox>

class Profile;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class UserPrompt;

// The group "DICOM连接" of the settings page: this station's AE title, the
// worklist server and the picture archive, each with "测试连接", and the
// station's own storage service for the ultrasound machine. Every
// change is in the settings profile at once.
class DicomSettingsPanel : public QGroupBox
{
    Q_OBJECT
public:
    DicomSettingsPanel(Profile &profile, UserPrompt &prompt, QWidget *parent = nullptr);

    const DicomSettings &settings() const { return m_settings; }
    // Runs "测试连接" for the worklist server (false) or the archive (true).
    void testConnection(bool pacs);

signals:
    void settingsChanged(const DicomSettings &settings);

private:
    struct PeerBoxes
    {
        QCheckBox *enabled;
        QLineEdit *aeTitle;
        QLineEdit *host;
        QSpinBox *port;
        QPushButton *test;
    };
    PeerBoxes addPeer(class QGridLayout *grid, int row, const QString &caption, const QString &prefix,
                      const DicomPeer &peer, bool pacs);
    void store();

    Profile &m_profile;
    UserPrompt &m_prompt;
    DicomSettings m_settings;
    QLineEdit *m_station;
    PeerBoxes m_worklist;
    PeerBoxes m_pacs;
    // The station's storage service for the ultrasound machine.
    QCheckBox *m_receive;
    QLineEdit *m_callers;
    QSpinBox *m_receivePort;
    QFutureWatcher<DicomResult> m_echo;
};
