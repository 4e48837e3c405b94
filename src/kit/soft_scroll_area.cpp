/*
 * Sets up a frameless area without a horizontal bar that resizes its content with the viewport and
 * leaves both unfilled.
 */
#include "kit/soft_scroll_area.h"

namespace kit {

SoftScrollArea::SoftScrollArea(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
}

void SoftScrollArea::setContent(QWidget *content)
{
    setWidget(content); // which makes it fill its background...
    content->setAutoFillBackground(false);
}

} // namespace kit
