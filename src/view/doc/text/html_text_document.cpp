#include "view/doc/text/html_text_document.h"

#include "view/doc/text/text_body_style.h"

#include <QTextDocument>

QTextDocument *buildHtmlTextDocument(const QString &html, double scale, QObject *parent)
{
    auto *document = new QTextDocument(parent);
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    QFont font = document->defaultFont();
    font.setPixelSize(qRound(text_style::pixelSize(scale)));
    document->setDefaultFont(font);
    document->setDefaultStyleSheet(QStringLiteral("body { font-size: %1px; line-height: 160%; color: rgba(0, 0, 0, 87%); margin: 0; }"
                                                  " code { font-family: monospace; }")
                                       .arg(qRound(text_style::pixelSize(scale))));
    document->setHtml(html);
    return document;
}
