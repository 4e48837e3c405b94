#include "view/doc/text/rich_text_body.h"

#include "view/doc/text/text_body_style.h"

#include <QScrollBar>

RichTextBody::RichTextBody(bool selectable, QWidget *parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(text_style::kSideInset, 0, text_style::kSideInset, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setAccessibleName(tr("Scroll up and down"));
    horizontalScrollBar()->setAccessibleName(tr("Scroll sideways"));
    setAccessibleName(QStringLiteral("Document"));
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse
                                       : Qt::LinksAccessibleByMouse);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // Only links within the document do something.
        const QString address = url.toString();
        if (address.startsWith(QLatin1Char('#')))
            scrollToAnchor(address.mid(1));
    });
}

void RichTextBody::showDocument(QTextDocument *document)
{
    document->setParent(this);
    replaceDocument(document);
    m_shared.reset();
}

void RichTextBody::showDocument(std::shared_ptr<QTextDocument> document)
{
    replaceDocument(document.get());
    m_shared = std::move(document);
}

void RichTextBody::replaceDocument(QTextDocument *document)
{
    // The view deletes only documents it made itself; one handed in is deleted here when
    // the next one replaces it, or every zoom step would keep its predecessor alive.
    QTextDocument *previous = this->document();
    const bool handedIn = previous && previous != document && previous->parent() == this;
    setDocument(document); // deletes the view's own first document
    if (handedIn)
        delete previous;
}

QVariant RichTextBody::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(type)
    Q_UNUSED(name)
    return {};
}
