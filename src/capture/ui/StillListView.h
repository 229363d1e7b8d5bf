#pragma once

#include "CapturedImageList.h"

#include <QObject>
#include <QPointer>

class Controls;
class PictureViewer;
class QListWidget;
class QMenu;
class UserPrompt;
class Workstation;

// The captured-image list on 诊断页: thumbnails with their captions, the
// hint on hover, a still dragged out onto the report canvas, the viewer on a
// double click, the menu that moves stills into a patient folder or removes
// them, and the buttons that empty the list.
class StillListView : public QObject
{
    Q_OBJECT
public:
    // The report canvas is where a still dragged out of the list may land.
    StillListView(Controls &controls, CapturedImageList &images, QWidget *canvas, Workstation &workstation,
                  UserPrompt &prompt, QObject *parent = nullptr);
    ~StillListView() override;

    PictureViewer *viewer() const { return m_viewer; }
    QMenu *menu() const { return m_menu; }
    int hoveredItem() const { return m_hovered; }

signals:
    void hint(const QString &text);
    // A still released over the report canvas, on its right half or not.
    void droppedOnCanvas(const QString &path, bool rightHalf);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void refresh();
    void setHovered(int index);
    void endDrag();
    void openViewer(const QString &path);
    void askPatientAndMove(CapturedImageList::Scope scope);
    int selectedItem() const;

    CapturedImageList &m_images;
    QWidget *m_canvas;
    Workstation &m_ws;
    UserPrompt &m_prompt;
    QListWidget *m_list;
    QPointer<PictureViewer> m_viewer;
    QMenu *m_menu = nullptr;

    int m_hovered = -1;
    bool m_dragArmed = false;
    bool m_dragging = false;
    QString m_dragPath;
};
