/*
 * Serves the pages, style sheets and pictures of a help file to QTextBrowser through its own "its"
 * addresses. address builds such a URL, and showPage navigates to it. loadResource splits every
 * requested address at the last "::" into the file path and the inner path. It then reads the
 * inner entry through a cached HelpFile and converts the bytes according to the resource type.
 */
#include "HelpBrowser.h"

#include "HelpFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QTextDocument>

namespace {

const QString Scheme = QStringLiteral("its");
const QString Separator = QStringLiteral("::");

} // namespace

HelpBrowser::HelpBrowser(QWidget *parent)
    : QTextBrowser(parent)
{
    setOpenLinks(true);
    setOpenExternalLinks(false);
}

HelpBrowser::~HelpBrowser() = default;

QUrl HelpBrowser::address(const QString &helpFile, const QString &page)
{
    QUrl url;
    url.setScheme(Scheme);
    url.setPath(helpFile + Separator + page, QUrl::DecodedMode);
    return url;
}

void HelpBrowser::showPage(const QString &helpFile, const QString &page)
{
    m_file.reset();
    const QUrl url = address(helpFile, page);
    // Asking again for the page already shown reloads it, so the file is read afresh after m_file
    // was dropped above.
    if (source() == url)
        reload();
    else
        setSource(url, QTextDocument::HtmlResource);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    // Relative links and pictures resolve against the current page's address, so they keep its
    // file part.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (url.scheme() != Scheme)
        return QTextBrowser::loadResource(type, name);
    const QString path = url.path(QUrl::FullyDecoded);
    // Splitting at the last "::" lets the file path itself contain "::".
    const qsizetype split = path.lastIndexOf(Separator);
    if (split < 0)
        return {};
    const QString file = path.left(split);
    const QString inner = path.mid(split + Separator.size());
    // A new page reads the file again: it may have been restored meanwhile.
    if (type == QTextDocument::HtmlResource || !m_file || m_file->path() != file)
        m_file = std::make_unique<HelpFile>(file);
    const std::optional<QByteArray> content = m_file->read(inner);
    if (!content) {
        if (type == QTextDocument::HtmlResource)
            return tr("<p>帮助文件中没有这一页：%1</p>").arg(url.toString().toHtmlEscaped());
        return {};
    }
    switch (type) {
    case QTextDocument::HtmlResource:
    case QTextDocument::StyleSheetResource:
        return QString::fromUtf8(*content);
    case QTextDocument::ImageResource: {
        QBuffer buffer;
        buffer.setData(*content);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        // A picture that cannot be decoded gives an empty QVariant, so the browser shows nothing
        // for it.
        return image.isNull() ? QVariant() : QVariant(image);
    }
    default:
        return *content;
    }
}
