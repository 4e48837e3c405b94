/*
 * Shows the current page and page count as badge text, with a spoken description for
 * accessibility, and emits clicked when the left button is released while still over the badge.
 */
#include "view/doc/preview/pdf_page_label.h"

#include "core/pdf/page_navigation.h"

#include <QMouseEvent>

PdfPageLabel::PdfPageLabel(QWidget *parent) : PdfBadge(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Current page"));
}

void PdfPageLabel::setPage(int current, int count)
{
    const QString text = QString::fromStdString(core::pdf::pageLabelText(current, count));
    setText(text, tr("Current page: %1").arg(text));
}

void PdfPageLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
