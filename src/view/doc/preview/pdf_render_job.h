#pragma once
// One page rendering the PDF view asks its worker for.
#include "core/pdf/outline.h"
#include "core/pdf/text_search.h"

#include <QMetaType>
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
