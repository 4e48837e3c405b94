/*
 * Reads the primary screen's vertical logical DPI, or 96 without a screen.
 */
#include "kit/text_style.h"

#include <QGuiApplication>
#include <QScreen>

namespace kit {

double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace kit
