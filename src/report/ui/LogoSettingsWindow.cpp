/*
 * Backs the logo settings window: two radio buttons choosing between the built-in and the custom
 * logo, a preview, and four millimetre boxes that shift and resize a custom logo. Each edit goes
 * straight into m_settings, is written through the LogoSettingsWriter under section BZTP, and is
 * announced with logoChanged together with the current logo image, so the window holds no unsaved
 * changes. Browsing copies the chosen picture over the one custom file, and only after that
 * succeeds does the kind switch to Custom. The boxes hold text in millimetres, while the settings
 * and the profile hold whole hundredths of a millimetre, converted by MillimetreBox::hundredths
 * and display.
 */
#include "LogoSettingsWindow.h"

#include "AtomicFile.h"
#include "ReportLogo.h"
#include "TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The profile section of every value this window writes; KindKey holds the logo kind's name, and
// the four offsets use the keys of OffsetRows.
const QString Section = QStringLiteral("BZTP");
const QString KindKey = QStringLiteral("bztp");

// One row of the group "自选标志位置与大小".
struct OffsetRow
{
    // The texts and object names of the row's widgets, and in `key` the profile key that the row's
    // value is written under.
    const char16_t *label;
    const char16_t *box;
    const char16_t *decrease;
    const char16_t *reset;
    const char16_t *increase;
    const char16_t *decreaseName;
    const char16_t *resetName;
    const char16_t *increaseName;
    const char16_t *key;
};

// The row order must match field(): horizontal offset, vertical offset, extra width, extra height.
// A row moved here without changing field() would store its box's value in another setting than
// its key and label name.
constexpr OffsetRow OffsetRows[4] = {
    {u"横移量", u"横移编辑框", u"左移", u"默认左边", u"右移", u"左移按钮", u"默认左边按钮", u"右移按钮", u"tbhy"},
    {u"纵移量", u"纵移编辑框", u"上移", u"默认上边", u"下移", u"上移按钮", u"默认上边按钮", u"下移按钮", u"tbzy"},
    {u"增宽量", u"增宽编辑框", u"减小", u"默认宽度", u"增大", u"减小宽度按钮", u"默认宽度按钮", u"增大宽度按钮", u"tbzk"},
    {u"增高量", u"增高编辑框", u"减小", u"默认高度", u"增大", u"减小高度按钮", u"默认高度按钮", u"增大高度按钮", u"tbzg"},
};

// Turns the UTF-16 literals of OffsetRows into QStrings.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The setting a row edits. Only rows 0 to 3 are meant; any other number falls to extraHeight.
int &field(LogoSettings &settings, int row)
{
    switch (row) {
    case 0: return settings.offsetX;
    case 1: return settings.offsetY;
    case 2: return settings.extraWidth;
    default: return settings.extraHeight;
    }
}

} // namespace

// ---- MillimetreBox ------------------------------------------------------------

MillimetreBox::MillimetreBox(QWidget *parent) : QAbstractSpinBox(parent)
{
    // textChanged also fires when setText changes the text, so reload, the ±1 buttons and the
    // reset button reach offsetEdited just as typing does, and each of them writes the value.
    connect(lineEdit(), &QLineEdit::textChanged, this, &MillimetreBox::textEdited);
}

QString MillimetreBox::text() const
{
    return lineEdit()->text();
}

void MillimetreBox::setText(const QString &text)
{
    lineEdit()->setText(text);
}

double MillimetreBox::millimetres() const
{
    bool ok = false;
    // Blanks are dropped before parsing. Text that does not parse, and infinities or NaN, read 0.
    const double value = TextCodec::removeAllSpaces(text()).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Truncation goes towards zero: "-1.255" scales to -125.5 and gives -125. Text that is not a
// number gives 0.
int MillimetreBox::hundredths(const QString &text)
{
    bool ok = false;
    const double value = TextCodec::removeAllSpaces(text).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 0;
    // 0.29 × 100 is 28.999… in binary; settle the last decimals first so the
    // truncation only drops what the user typed beyond 0.01 mm.
    const double scaled = std::round(value * 100.0 * 1e6) / 1e6;
    // The clamp keeps the conversion to int inside its range: "1e8" mm would be 1e10 hundredths
    // and becomes 2000000000.
    return int(std::clamp(std::trunc(scaled), -2.0e9, 2.0e9));
}

QString MillimetreBox::display(int hundredths)
{
    // Twelve significant digits with 'g' drop trailing zeros: 250 gives "2.5" and 100 gives "1".
    return QString::number(hundredths / 100.0, 'g', 12);
}

void MillimetreBox::stepBy(int steps)
{
    // Each step moves 0.1 mm from the value the text reads now, which is 0 for non-numbers.
    // Rounding to nine decimals keeps the residue of the binary sum out of the value.
    const double value = std::round((millimetres() + 0.1 * steps) * 1e9) / 1e9;
    setText(QString::number(value, 'g', 12));
}

QSize MillimetreBox::sizeHint() const
{
    // Polished first so that the font and style used for measuring are the ones the box is drawn
    // with.
    ensurePolished();
    // As the spin boxes measure their longest value: the text, room for the
    // cursor, then the frame and the spinner as the style draws them.
    const int textWidth = fontMetrics().horizontalAdvance(QStringLiteral("-999.9")) + 2;
    const int textHeight = lineEdit()->sizeHint().height();
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(textWidth, textHeight), this);
}

QSize MillimetreBox::minimumSizeHint() const
{
    // Layouts may not shrink the box below its preferred width.
    return sizeHint();
}

QValidator::State MillimetreBox::validate(QString &, int &) const
{
    // Every text is accepted, so typing is never blocked; text that is not a number reads as 0
    // when the value is taken.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled MillimetreBox::stepEnabled() const
{
    // There is no range, so both spinner arrows stay enabled at any value.
    return StepUpEnabled | StepDownEnabled;
}

// ---- LogoSettingsWindow -------------------------------------------------------

LogoSettingsWindow::LogoSettingsWindow(LogoSettings settings, QString customFile, LogoSettingsWriter &writer,
                                       std::function<QString()> chooseFile, QWidget *parent)
    : QWidget(parent, Qt::Window),
      m_settings(settings),
      m_customFile(std::move(customFile)),
      m_writer(writer),
      m_chooseFile(std::move(chooseFile))
{
    setObjectName(QStringLiteral("选择医疗标志"));
    setWindowTitle(QStringLiteral("选择医疗标志"));
    setFixedSize(382, 256);

    m_builtIn = new QRadioButton(QStringLiteral("使用默认标志"), this);
    m_builtIn->setObjectName(QStringLiteral("默认标志单选框"));
    m_custom = new QRadioButton(QStringLiteral("使用自选标志"), this);
    m_custom->setObjectName(QStringLiteral("自选标志单选框"));
    // The two are set by the program as well (neither for "不显"), so they
    // are not an exclusive group.
    m_builtIn->setAutoExclusive(false);
    m_custom->setAutoExclusive(false);
    auto *browseButton = new QPushButton(QStringLiteral("浏览自选标志"), this);
    browseButton->setObjectName(QStringLiteral("浏览标志"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("标志图片框"));
    // showPreview stretches the logo to exactly this 66 × 66 size.
    m_preview->setFixedSize(66, 66);
    m_preview->setFrameShape(QFrame::Box);
    // The preview can take focus; reload, useBuiltIn and useCustom move the focus there after each
    // change.
    m_preview->setFocusPolicy(Qt::StrongFocus);
    m_preview->setAlignment(Qt::AlignCenter);
    auto *note = new QLabel(QStringLiteral("标志图片要求：bmp、jpg、gif格式，正方形图片。"), this);

    auto *top = new QGridLayout;
    top->addWidget(m_preview, 0, 0, 3, 1);
    top->addWidget(m_builtIn, 0, 1);
    top->addWidget(m_custom, 1, 1);
    top->addWidget(browseButton, 2, 1);
    top->addWidget(note, 3, 0, 1, 2);

    auto *group = new QGroupBox(QStringLiteral("自选标志位置与大小"), this);
    auto *grid = new QGridLayout(group);
    // Builds the four rows from OffsetRows; m_boxes[row] is the box of the setting field(row).
    for (int row = 0; row < 4; ++row) {
        const OffsetRow &r = OffsetRows[row];
        auto *decrease = new QPushButton(s(r.decrease), group);
        decrease->setObjectName(s(r.decreaseName));
        auto *reset = new QPushButton(s(r.reset), group);
        reset->setObjectName(s(r.resetName));
        auto *increase = new QPushButton(s(r.increase), group);
        increase->setObjectName(s(r.increaseName));
        auto *box = new MillimetreBox(group);
        box->setObjectName(s(r.box));
        m_boxes[row] = box;
        grid->addWidget(decrease, row, 0);
        grid->addWidget(reset, row, 1);
        grid->addWidget(increase, row, 2);
        grid->addWidget(new QLabel(s(r.label), group), row, 3);
        grid->addWidget(box, row, 4);
        grid->addWidget(new QLabel(QStringLiteral("毫米"), group), row, 5);

        // The outer buttons move the value by a whole millimetre (ten spinner steps), and reset
        // writes "0". All three go through setText, so offsetEdited stores and writes the result.
        connect(decrease, &QPushButton::clicked, this,
                [box] { box->setText(QString::number(box->millimetres() - 1, 'g', 12)); });
        connect(increase, &QPushButton::clicked, this,
                [box] { box->setText(QString::number(box->millimetres() + 1, 'g', 12)); });
        connect(reset, &QPushButton::clicked, this, [box] { box->setText(QStringLiteral("0")); });
        connect(box, &MillimetreBox::textEdited, this, [this, row](const QString &text) { offsetEdited(row, text); });
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);

    connect(m_builtIn, &QRadioButton::clicked, this, &LogoSettingsWindow::useBuiltIn);
    connect(m_custom, &QRadioButton::clicked, this, &LogoSettingsWindow::useCustom);
    connect(browseButton, &QPushButton::clicked, this, &LogoSettingsWindow::browse);

    // Filling the empty boxes already calls offsetEdited for each row, so the four offsets are
    // written back at construction.
    reload(m_settings);
}

QString LogoSettingsWindow::askForLogoFile(QWidget *parent)
{
    // Cancelling the dialog returns an empty string, which browse treats as no choice.
    return QFileDialog::getOpenFileName(parent, QStringLiteral("浏览自选标志"),
                                        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                        QStringLiteral("标志图片（*.bmp、*.jpg、*.gif） (*.bmp *.jpg *.gif *.jpeg)"));
}

// What the window shows when it opens: the radio buttons and the preview
// from the kind, the four boxes from the stored values.
void LogoSettingsWindow::reload(const LogoSettings &current)
{
    m_settings = current;
    m_logo = ReportLogo::forKind(m_settings.kind, m_customFile);
    m_builtIn->setChecked(m_settings.kind == LogoKind::BuiltIn);
    m_custom->setChecked(m_settings.kind == LogoKind::Custom);
    showPreview();
    LogoSettings stored = m_settings; // each box rewrites its own value as it is filled
    // Each filled box calls offsetEdited, which stores, writes and announces its row; the values
    // are read from the copy.
    for (int row = 0; row < 4; ++row)
        m_boxes[row]->setText(MillimetreBox::display(field(stored, row)));
    m_preview->setFocus();
}

void LogoSettingsWindow::setKind(LogoKind kind)
{
    // The kind is set before the write and the signals, so logoChanged carries the new kind, and
    // logoShown tells the owner to check its box for either visible kind.
    m_settings.kind = kind;
    // A value the file did not take is told by the writer's owner.
    (void)m_writer.write(Section, KindKey, logoKindName(kind));
    // m_logo is taken from ReportLogo again on every call, including after browse has replaced the
    // custom file.
    m_logo = ReportLogo::forKind(kind, m_customFile);
    showPreview();
    emit logoChanged(m_settings, m_logo);
    if (kind != LogoKind::Hidden)
        emit logoShown();
}

void LogoSettingsWindow::showPreview()
{
    // A null image empties the preview. Any other image is stretched to the preview's size without
    // keeping its aspect ratio, which is why the note asks for square pictures.
    if (m_logo.isNull())
        m_preview->clear();
    else
        m_preview->setPixmap(QPixmap::fromImage(m_logo.scaled(m_preview->size(), Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation)));
}

void LogoSettingsWindow::useBuiltIn()
{
    // The buttons are not auto-exclusive, so each handler sets both itself; a click on an already
    // checked button would otherwise leave it unchecked.
    m_builtIn->setChecked(true);
    m_custom->setChecked(false);
    setKind(LogoKind::BuiltIn);
    m_preview->setFocus();
}

void LogoSettingsWindow::useCustom()
{
    // Without a custom file there is nothing to switch to, so the user is sent to browse first.
    if (QFile::exists(m_customFile)) {
        m_builtIn->setChecked(false);
        m_custom->setChecked(true);
        setKind(LogoKind::Custom);
    } else {
        browse();
        // Cancelled: the buttons show the kind again.
        m_builtIn->setChecked(m_settings.kind == LogoKind::BuiltIn);
        m_custom->setChecked(m_settings.kind == LogoKind::Custom);
    }
    m_preview->setFocus();
}

void LogoSettingsWindow::browse()
{
    // An empty choice, which includes having no chooser, changes nothing.
    const QString chosen = m_chooseFile ? m_chooseFile() : QString();
    if (chosen.isEmpty())
        return;
    // The chosen file's bytes, whatever its format, under the one name,
    // whole or not at all: a missing or half-written copy would be the
    // logo of every report. Until it is there, the logo stays as it was.
    QFile source(chosen);
    QByteArray bytes;
    bool read = source.open(QIODevice::ReadOnly);
    if (read) {
        bytes = source.readAll();
        // An empty file counts as unreadable, like an open or read error.
        read = source.error() == QFileDevice::NoError && !bytes.isEmpty();
    }
    // On either failure the buttons return to the kind, and the message names the file at fault:
    // the chosen picture when reading failed, the custom file when writing did.
    if (!read || !AtomicFile::write(m_customFile, bytes)) {
        m_builtIn->setChecked(m_settings.kind == LogoKind::BuiltIn);
        m_custom->setChecked(m_settings.kind == LogoKind::Custom);
        emit logoNotTaken(!read ? QStringLiteral("自选标志未能使用：图片文件“%1”无法读取，标志保持不变。")
                                      .arg(QDir::toNativeSeparators(chosen))
                                : QStringLiteral("自选标志未能使用：无法写入“%1”，标志保持不变。")
                                      .arg(QDir::toNativeSeparators(m_customFile)));
        return;
    }
    // The kind switches to Custom even when it already was Custom, so setKind fetches the new
    // image and emits logoChanged and logoShown.
    m_builtIn->setChecked(false);
    m_custom->setChecked(true);
    setKind(LogoKind::Custom);
}

void LogoSettingsWindow::offsetEdited(int row, const QString &text)
{
    // The value is stored and written as whole hundredths, so "2.567" is kept as 256, while the
    // box keeps the text as typed.
    const int value = MillimetreBox::hundredths(text);
    field(m_settings, row) = value;
    (void)m_writer.write(Section, s(OffsetRows[row].key), QString::number(value));
    // logoChanged goes out with each keystroke and carries the unchanged image.
    emit logoChanged(m_settings, m_logo);
}
