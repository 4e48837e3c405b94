#pragma once
// The zoom as a percentage, beside the page label, while the zoom changes. Interface thread.
#include "view/doc/preview/pdf_badge.h"

class PdfZoomLabel : public PdfBadge
{
    Q_OBJECT
public:
    explicit PdfZoomLabel(QWidget *parent);

    void setZoom(double zoom);
};
