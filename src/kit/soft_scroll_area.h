#pragma once
// A vertically scrolling area on the soft background: no frame, a transparent viewport (the
// viewport is the shadow host of what scrolls, see shadow_host.h) and the kit's thin bar.
#include <QScrollArea>

namespace kit {

class SoftScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit SoftScrollArea(QWidget *parent = nullptr);
    // Sets the scrolled widget, transparent so the screen's background shows through.
    void setContent(QWidget *content);
};

} // namespace kit
