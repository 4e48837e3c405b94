#pragma once
// One page rendering the PDF view asks its worker for.
#include "core/pdf/outline.h"
#include "core/pdf/text_search.h"

#include <QMetaType>
#include <QString>
#include <vector>

struct PdfRenderJob {
    int page = 0;        // 0-based
    double scale = 1;    // device pixels per point
    bool inView = false; // rendered before anything else

    friend bool operator==(const PdfRenderJob &a, const PdfRenderJob &b)
    {
        return a.page == b.page && a.scale == b.scale;
    }
};

Q_DECLARE_METATYPE(PdfRenderJob)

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
