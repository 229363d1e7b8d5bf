#pragma once

#include <QTextBrowser>

#include <memory>

class HelpFile;

// A browser of pages inside a compiled help file. A page's address is
// "its:" + the help file's full path + "::" + the inner page path; links and
// pictures inside a page resolve to addresses of the same form.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget *parent = nullptr);
    ~HelpBrowser() override;

    static QUrl address(const QString &helpFile, const QString &page);
    // Shows a page, reading the help file anew (it may have been restored).
    void showPage(const QString &helpFile, const QString &page);

    QVariant loadResource(int type, const QUrl &name) override;

private:
    std::unique_ptr<HelpFile> m_file;
};
