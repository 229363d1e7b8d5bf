#pragma once

#include "ExamHistory.h"

#include <QDialog>

// A filed examination's history in the department's database, read-only:
// one row per changed field (time, room, doctor, field, old → new).
class RecordHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    RecordHistoryDialog(const QString &itemName, const QList<ExamChange> &changes, QWidget *parent = nullptr);

    // The cells of one change's row, as the table shows them.
    static QStringList rowTexts(const ExamChange &change);
};
