/*
 * Builds a row of buttons, each connected directly to one action of the transformation, and
 * resizes their icons whenever the interface scale changes. The constructor's table ties icon,
 * name and action together, and its order is the order on screen.
 */
#include "view/doc/table/zoom_buttons.h"

#include "kit/icon_button.h"
#include "kit/scaling.h"
#include "view/doc/table/table_transformation.h"

#include <QHBoxLayout>

ZoomButtons::ZoomButtons(TableTransformation *transformation, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char *icon;
        const char *name;
        void (TableTransformation::*action)();
    } buttons[] = {
        {"filled/zoom_in", "Zoom in", &TableTransformation::zoomIn},
        {"filled/zoom_out", "Zoom out", &TableTransformation::zoomOut},
        {"filled/restart_alt", "Reset zoom", &TableTransformation::resetZoom},
    };
    for (const auto &entry : buttons) {
        auto *button = new kit::IconButton(QString::fromLatin1(entry.icon), QString::fromLatin1(entry.name), this);
        // With the transformation as the receiver, Qt drops the connection when either side is
        // destroyed.
        connect(button, &QAbstractButton::clicked, transformation, entry.action);
        row->addWidget(button);
        m_buttons << button;
    }
    // The signal reports later changes only, so the direct call below gives the icons their first
    // size.
    connect(&kit::Scaling::instance(), &kit::Scaling::changed, this, &ZoomButtons::rescale);
    rescale();
}

void ZoomButtons::rescale()
{
    for (kit::IconButton *button : m_buttons)
        button->setIconPixelSize(kit::units(6));
}
