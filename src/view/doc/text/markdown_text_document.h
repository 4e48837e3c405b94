#pragma once
// Lays a parsed Markdown document out as a text document at a base size of 14 x scale
// pixels: headings in proportion, inline code in a monospace face, links in the link
// style, code blocks in a monospace frame with an inner margin of 8, tables as tables.
// One pass over the blocks. Interface thread (fonts).
#include "core/text/markdown_document.h"

class QTextDocument;
class QObject;

[[nodiscard]] QTextDocument *buildMarkdownTextDocument(const core::MarkdownDocument &markdown, double scale,
                                                       QObject *parent = nullptr);

// Heading sizes as factors of the base size, levels 1 to 6, and their weights.
[[nodiscard]] double headingSizeFactor(int level);
[[nodiscard]] int headingWeight(int level);
