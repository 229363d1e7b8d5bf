#pragma once

#include "ReportData.h"

#include <QAbstractSpinBox>
#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;
class QRadioButton;

// Where the logo settings are kept (the settings profile, section BZTP).
class LogoSettingsWriter
{
public:
    virtual ~LogoSettingsWriter() = default;
    // False when the value did not reach the settings file.
    [[nodiscard]] virtual bool write(const QString &section, const QString &key, const QString &value) = 0;
};

// An edit box in millimetres with a spinner of ±0.1. Any text may be typed;
// a text that is not a number counts as 0.
class MillimetreBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit MillimetreBox(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    double millimetres() const;                 // blanks removed, not a number: 0
    static int hundredths(const QString &text); // ×100, truncated towards zero
    static QString display(int hundredths);     // 250 → "2.5", −100 → "-1"

    void stepBy(int steps) override;
    // Wide enough for "-999.9" beside the spinner.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textEdited(const QString &text);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    StepEnabled stepEnabled() const override;
};

// The window "选择医疗标志": built-in or custom logo, and the position and
// size of a custom one. Every change takes effect and is written at once.
class LogoSettingsWindow : public QWidget
{
    Q_OBJECT
public:
    // `customFile` is 标志图片.bmp in the accessory folder; `chooseFile`
    // asks the user for a picture file (empty: cancelled).
    LogoSettingsWindow(LogoSettings settings, QString customFile, LogoSettingsWriter &writer,
                       std::function<QString()> chooseFile, QWidget *parent = nullptr);

    const LogoSettings &settings() const { return m_settings; }

    // Shows `current` (the settings as they are now): the radio buttons and
    // the preview from its kind, the four boxes from its values. Called every
    // time the window is opened, since the kind also changes outside it
    // ("显示医疗标志" unchecked writes "不显").
    void reload(const LogoSettings &current);
    const QImage &logoImage() const { return m_logo; }

    // The standard file dialog of "浏览自选标志", starting on the desktop.
    static QString askForLogoFile(QWidget *parent);

signals:
    // The kind, offsets or picture changed; the owner keeps them for the report.
    void logoChanged(const LogoSettings &settings, const QImage &logo);
    // A logo was chosen: the main window's "显示医疗标志" is to be checked.
    void logoShown();
    // A chosen picture could not be taken; the logo stays as it was.
    void logoNotTaken(const QString &message);

private:
    void useBuiltIn();
    void useCustom();
    void browse();
    void setKind(LogoKind kind);
    void showPreview();
    void offsetEdited(int row, const QString &text);

    LogoSettings m_settings;
    QString m_customFile;
    LogoSettingsWriter &m_writer;
    std::function<QString()> m_chooseFile;
    QImage m_logo;

    QRadioButton *m_builtIn = nullptr;
    QRadioButton *m_custom = nullptr;
    QLabel *m_preview = nullptr;
    MillimetreBox *m_boxes[4] = {};
};
