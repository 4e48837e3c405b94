#pragma once
// An HTML text as a text document at a body size of 14 x scale pixels, without scripts.
// Interface thread (fonts).
#include <QImage>
#include <QString>

#include <functional>

class QTextDocument;
class QObject;

// The picture of an img element's source address, or a null image to show the element's
// alternative text instead.
using HtmlPictureLookup = std::function<QImage(const QString &source)>;

// Each picture the lookup gives is part of the document under its source address; the
// document loads nothing by itself, from disk or anywhere else.
[[nodiscard]] QTextDocument *buildHtmlTextDocument(const QString &html, double scale, const HtmlPictureLookup &pictures,
                                                   QObject *parent = nullptr);
// With the document's own pictures only (loadHtmlDocumentPicture).
[[nodiscard]] QTextDocument *buildHtmlTextDocument(const QString &html, double scale, QObject *parent = nullptr);

// The picture of a Base64 image data address or of an application asset ("asset:" and the
// name of a resource), decoded here; a null image for other addresses and for bytes that
// are no picture. Any thread.
[[nodiscard]] QImage loadHtmlDocumentPicture(const QString &source);
