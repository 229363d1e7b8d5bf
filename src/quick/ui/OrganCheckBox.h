#pragma once

#include <QCheckBox>

// A quick-template box: a left click toggles it, a right click asks for the
// organ's disease list without touching the tick.
class OrganCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    OrganCheckBox(int box, const QString &caption, QWidget *parent = nullptr);
    int box() const { return m_box; }
    // Black, or blue while the organ has diseases.
    void setBlue(bool blue);
    bool isBlue() const { return m_blue; }
    // How much narrower than its font the caption is drawn to stay on one
    // line inside the box (1: at its width).
    qreal captionScale() const;

signals:
    void rightClicked(int box);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The whole cell takes the click, not only the indicator and the caption:
    // the large layout's boxes are wider than their short captions.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    int m_box;
    bool m_blue = false;
};
