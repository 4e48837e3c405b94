#pragma once
// An HTML text as a text document at a body size of 14 x scale pixels, without scripts.
// Interface thread (fonts).
#include <QString>

class QTextDocument;
class QObject;

[[nodiscard]] QTextDocument *buildHtmlTextDocument(const QString &html, double scale, QObject *parent = nullptr);
