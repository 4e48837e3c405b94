#pragma once
// The HTML body: an HTML text rendered at 14 x scale pixels with its pictures. Data and
// asset pictures are decoded once per text; network pictures are fetched by the body's own
// NetworkPictures and appear when they arrive (arrivals close together cause one rebuild,
// at the same scroll position). Until then, and for good if it fails, a picture shows its
// alternative text. Not selectable. Interface thread.
#include "view/doc/text/rich_text_body.h"

#include <QHash>
#include <QImage>
#include <QTimer>

class NetworkPictures;

class HtmlTextBody : public RichTextBody
{
    Q_OBJECT
public:
    static constexpr int kArrivalsDelayMs = 100;

    explicit HtmlTextBody(QWidget *parent = nullptr);

    // Builds the document anew; the same text again keeps the pictures decoded for it.
    void setHtml(const QString &html, double scale);
    void setScale(double scale);

    [[nodiscard]] NetworkPictures *networkPictures() const { return m_network; }

private:
    void rebuild();
    QImage pictureFor(const QString &source);

    QString m_html;
    double m_scale = 1.0;
    NetworkPictures *m_network;
    QHash<QString, QImage> m_ownPictures; // data and asset pictures of m_html; null when undecodable
    QTimer m_arrivals;
};
