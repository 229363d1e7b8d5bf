#pragma once

#include <QStringList>

class QWidget;

// Our own chooser in place of a driver's dialog: one entry of a list
// (video device, or video format). The chosen index, -1 when cancelled.
namespace SourceChooser {
int choose(QWidget *parent, const QString &title, const QStringList &items, int current);
}
