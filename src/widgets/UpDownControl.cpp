/*
 * Turns a spin box into bare arrows: the text part is read-only and zero wide, and each step
 * becomes one signal instead of a value change.
 */
#include "UpDownControl.h"

#include <QLineEdit>

UpDownControl::UpDownControl(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFocusPolicy(Qt::NoFocus);
    lineEdit()->setReadOnly(true);
    lineEdit()->setFixedWidth(0);
}

void UpDownControl::stepBy(int steps)
{
    for (int i = 0; i < std::abs(steps); ++i)
        emit(steps > 0 ? steppedUp() : steppedDown());
}

QAbstractSpinBox::StepEnabled UpDownControl::stepEnabled() const
{
    // Both arrows are always enabled, because there is no value to bound.
    return StepUpEnabled | StepDownEnabled;
}
