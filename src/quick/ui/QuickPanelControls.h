#pragma once

#include <QHash>
#include <QObject>

#include <functional>

class DiseasePopup;
class QListWidgetItem;
class OrganCheckBox;
class QPushButton;
class QWidget;
class QuickPanel;

// Connects one layout's boxes, buttons and pop-up frame to the shared
// QuickPanel and shows its state. The generated texts leave as signals:
// the findings and the conclusion to be appended to their boxes, the note to
// replace its box's text.
class QuickPanelControls : public QObject
{
    Q_OBJECT

public:
    struct Layout
    {
        QString prefix;          // "大" or "小"
        bool clearHidesPopup;    // the small layout closes the pop-up on "清空选择"
        std::function<QPoint(const OrganCheckBox *box)> popupPlace;
        QWidget *focusTarget;    // takes the focus after a button press
    };

    QuickPanelControls(QuickPanel &panel, DiseasePopup *popup, Layout layout, QObject *parent);

    void addBox(OrganCheckBox *box);
    void addButtons(QPushButton *clear, QPushButton *describe, QPushButton *conclude, QPushButton *note);
    // Where the report type comes from; read at every press.
    void setColourReportMode(std::function<bool()> source) { m_colour = std::move(source); }
    void clearQuickSelection();
    // An open pop-up goes back to its box, after the boxes have moved.
    void placePopup();
    void moveFocusOff();

signals:
    void descriptionGenerated(const QString &text);
    void conclusionGenerated(const QString &text);
    void noteGenerated(const QString &text);

private:
    void rightClicked(int box);
    void show();

    QuickPanel &m_panel;
    DiseasePopup *m_popup;
    Layout m_layout;
    std::function<bool()> m_colour = [] { return true; };
    QHash<int, OrganCheckBox *> m_boxes;
    int m_listedOrgan = 0;
    QListWidgetItem *m_pressedEntry = nullptr;
    Qt::CheckState m_pressedState = Qt::Unchecked;
    bool m_showing = false;
};
