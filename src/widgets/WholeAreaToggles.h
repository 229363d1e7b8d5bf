#pragma once

#include <QCheckBox>
#include <QRadioButton>

// A check box and a radio button that toggle wherever they are clicked
// within their rectangle. The layout tables give them room well beyond
// their box and caption (启用审核选择框 is 220 pixels wide): a click on
// what the user sees as the control is not lost in the blank part of it.
class WholeAreaCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

class WholeAreaRadioButton : public QRadioButton
{
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
