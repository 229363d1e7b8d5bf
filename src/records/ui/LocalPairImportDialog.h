#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of "导入本机数据库": a bar over the pair's examinations and a
// button that stops after the batch under way (what was filed stays; a
// later import goes on from there). Shown while the import runs on the
// window thread between its batches.
class LocalPairImportDialog : public QDialog
{
    Q_OBJECT
public:
    LocalPairImportDialog(const QString &source, QWidget *parent = nullptr);

    // After each batch: shows the count and lets the window's events run.
    // False once the user asked to stop.
    bool progress(int done, int total);

protected:
    // Closing the window stops the import as the button does.
    void reject() override;

private:
    void requestStop();

    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_stop;
    bool m_stopRequested = false;
};
