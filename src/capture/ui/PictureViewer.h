#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The window "图片": one still at its natural size under a title strip of
// 31 pixels with the label "查看图片" and a close button.
class PictureViewer : public QWidget
{
    Q_OBJECT
public:
    explicit PictureViewer(QWidget *parent = nullptr);
    void load(const QString &path);
    const QString &path() const { return m_path; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_caption;
    QLabel *m_picture;
    QToolButton *m_close;
    QString m_path;
};
