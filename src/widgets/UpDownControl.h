#pragma once

#include <QAbstractSpinBox>

// A spinner with only its two arrows: it holds no value of its own and
// reports each step, so that a caption beside it can change.
class UpDownControl : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit UpDownControl(QWidget *parent = nullptr);

    void stepBy(int steps) override;

signals:
    void steppedUp();
    void steppedDown();

protected:
    StepEnabled stepEnabled() const override;
};
