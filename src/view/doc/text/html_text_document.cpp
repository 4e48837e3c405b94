#include "view/doc/text/html_text_document.h"

#include "core/text/html_screen_rules.h"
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
    // The screen's rules for body and code outrank the document's own style sheets and
    // style attributes there; everything else keeps the document's style.
    const std::string body = "font-size:" + std::to_string(qRound(text_style::pixelSize(scale))) +
                             "px;line-height:" + std::to_string(int(text_style::kLineHeightPercent)) + "%;color:#" +
                             QString::number(text_style::kTextColor, 16).toStdString() + ";margin:0";
    const QByteArray utf8 = html.toUtf8();
    document->setHtml(QString::fromStdString(core::withScreenStyleRules(std::string_view(utf8.constData(), size_t(utf8.size())),
                                                                        body, "font-family:monospace")));
    return document;
}
