/*
 * Keeps one HTML text with its scale and builds the whole document again when either is set or
 * when network pictures have settled. Each build asks pictureFor for the pictures: the text's own
 * come from a cache, while network ones are requested and can appear in a later build started by
 * the timer.
 */
#include "view/doc/text/html_text_body.h"

#include "core/text/text_view_rules.h"
#include "view/doc/text/html_text_document.h"
#include "view/doc/text/network_pictures.h"

#include <QScrollBar>

HtmlTextBody::HtmlTextBody(QWidget *parent) : RichTextBody(false, parent), m_network(new NetworkPictures(this))
{
    m_arrivals.setSingleShot(true);
    m_arrivals.setInterval(kArrivalsDelayMs);
    // Not restarted by each arrival, so that a steady stream still shows its pictures.
    connect(m_network, &NetworkPictures::settled, this, [this] {
        if (!m_arrivals.isActive())
            m_arrivals.start();
    });
    connect(&m_arrivals, &QTimer::timeout, this, &HtmlTextBody::rebuild);
}

void HtmlTextBody::setHtml(const QString &html, double scale)
{
    if (html != m_html) {
        m_html = html;
        m_ownPictures.clear();
    }
    m_scale = scale;
    rebuild();
}

void HtmlTextBody::setScale(double scale)
{
    m_scale = scale;
    rebuild();
}

void HtmlTextBody::rebuild()
{
    // This build already uses every picture that has arrived, so a waiting rebuild would only
    // repeat it.
    m_arrivals.stop();
    // Read before the new document replaces the old one, since the position is put back
    // afterwards.
    const int scroll = verticalScrollBar()->value();
    showDocument(buildHtmlTextDocument(m_html, m_scale, [this](const QString &source) { return pictureFor(source); }));
    verticalScrollBar()->setValue(scroll);
}

QImage HtmlTextBody::pictureFor(const QString &source)
{
    if (core::readHtmlImageSource(source.toStdString()) != core::HtmlImageSource::Network) {
        auto it = m_ownPictures.find(source);
        // Null results are cached as well, so an undecodable picture costs one attempt per text,
        // not one per rebuild.
        if (it == m_ownPictures.end())
            it = m_ownPictures.insert(source, loadHtmlDocumentPicture(source));
        return *it;
    }
    const QUrl url(source);
    m_network->request(url);
    return m_network->image(url);
}
