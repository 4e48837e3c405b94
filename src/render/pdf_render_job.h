#pragma once
// The PDF view's words for what the engine finds in a document.
#include "core/pdf/outline.h"
#include "core/pdf/text_search.h"

#include <QMetaType>
#include <QString>
#include <vector>


using PdfOutline = std::vector<core::pdf::OutlineEntry>;
Q_DECLARE_METATYPE(PdfOutline)

using PdfTextMatches = std::vector<core::pdf::TextMatch>;
Q_DECLARE_METATYPE(PdfTextMatches)

// Text chosen on one page, and where it lies there (points from the page's top-left).
struct PdfTextSelection {
    int page = -1;
    QString text;
    std::vector<core::pdf::RectF> rects;
};
Q_DECLARE_METATYPE(PdfTextSelection)
