/*
 * Keeps one dark flag in step with the application's palette: a filter on the application object
 * sees the palette change, reads the window colour again and signals only when the flag flips.
 */
#include "kit/theme_host.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kit {

ThemeHost &ThemeHost::instance()
{
    // The application object is read once, on the first call; made before that exists, the host
    // would have neither a parent nor its event filter.
    static ThemeHost *host = new ThemeHost(qApp);
    return *host;
}

ThemeHost::ThemeHost(QObject *parent) : QObject(parent), m_dark(systemPrefersDark())
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool ThemeHost::systemPrefersDark()
{
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightnessF() < 0.5;
}

void ThemeHost::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit themeChanged();
}

bool ThemeHost::eventFilter(QObject *watched, QEvent *event)
{
    // The window carries its own light palette, so only the application's palette tells the system's mode.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        setDark(systemPrefersDark());
    return QObject::eventFilter(watched, event);
}

} // namespace kit
