/*
 * Gives pages their themed background, their route name and a message bar made on first use.
 */
#include "shell/screen.h"

#include "kit/theme_host.h"
#include "shell/navigator.h"
#include "shell/plain_message_bar.h"

namespace shell {

Screen::Screen(QWidget *parent) : QWidget(parent)
{
    // Opaque page on the theme's base colour.
    setAutoFillBackground(true);
    // Run once now and again at each theme change.
    auto applyBackground = [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kit::theme().baseColor);
        setPalette(pal);
    };
    applyBackground();
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, applyBackground);
}

Screen::~Screen() = default;

// metaObject() is virtual, so this names the subclass. It has to match routeNameOf, or push would
// not recognise a screen already on top.
QString Screen::routeName() const { return QLatin1Char('/') + QLatin1String(metaObject()->className()); }

void Screen::goBack() { Navigator::pop(); }

void Screen::showPlainMessage(const QString &text, int shownMs)
{
    // As a child widget, the bar is deleted with the screen.
    if (!m_plainBar)
        m_plainBar = new PlainMessageBar(this);
    m_plainBar->enqueue(text, shownMs);
}

void Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_plainBar)
        m_plainBar->reposition();
}

} // namespace shell
