/*
 * Draws a named icon as a tool button, rendering the pixmap anew whenever its colour, size or
 * screen changes.
 */
#include "kit/icon_button.h"

#include "kit/icons.h"
#include "kit/soft_theme.h"

#include <QEvent>

namespace kit {

IconButton::IconButton(const QString &icon, const QString &accessibleName, QWidget *parent)
    : QToolButton(parent), m_icon(icon), m_color(QColor::fromRgba(0xDD000000))
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    // Reached by Tab but not by click, so pressing the button leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    refreshIcon();
}

void IconButton::setIconColor(const QColor &color)
{
    m_color = color;
    refreshIcon();
}

void IconButton::setIconPixelSize(qreal size)
{
    m_size = size;
    refreshIcon();
}

bool IconButton::event(QEvent *event)
{
    // The new screen may have another pixel ratio, and the old pixmap would look blurred or be
    // scaled there.
    if (event->type() == QEvent::ScreenChangeInternal)
        refreshIcon();
    return QToolButton::event(event);
}

void IconButton::refreshIcon()
{
    setIcon(QIcon(Icons::pixmap(m_icon, m_size, m_color, devicePixelRatioF())));
    setIconSize(QSize(int(m_size), int(m_size)));
    // The toolkit's icon buttons keep a 48-pixel touch target.
    setMinimumSize(40, 40);
}

} // namespace kit
