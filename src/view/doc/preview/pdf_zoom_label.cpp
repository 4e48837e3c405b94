/*
 * Turns a zoom factor into the badge's percentage text and a second, labelled wording of the same
 * value.
 */
#include "view/doc/preview/pdf_zoom_label.h"

#include "core/pdf/pdf_zoom.h"

PdfZoomLabel::PdfZoomLabel(QWidget *parent) : PdfBadge(parent) { setAccessibleName(QStringLiteral("Zoom")); }

void PdfZoomLabel::setZoom(double zoom)
{
    const QString text = QStringLiteral("%1 %").arg(core::pdf::zoomPercent(zoom));
    setText(text, tr("Zoom: %1").arg(text));
}
