/*
 * Shows queued messages one after another on a single label. The running timer is the sign that a
 * message is up: enqueue calls showNext itself only when the timer is idle, and otherwise the
 * timeout does.
 */
#include "shell/plain_message_bar.h"

#include "kit/text_style.h"

#include <QAccessible>

namespace shell {
namespace {
constexpr QRgb kBarColor = 0xFF323232;
constexpr QRgb kTextColor = 0xFFFFFFFF;
} // namespace

PlainMessageBar::PlainMessageBar(QWidget *screen) : QLabel(screen)
{
    // Keeps markup characters in a message or file name from being read as rich text.
    setTextFormat(Qt::PlainText);
    setFont(kit::TextStyle{.pixelSize = 14}.font());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kBarColor));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kTextColor));
    setPalette(pal);
    setContentsMargins(16, 14, 16, 14);
    hide();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &PlainMessageBar::showNext);
}

void PlainMessageBar::enqueue(const QString &text, int shownMs)
{
    m_queue.push_back({text, shownMs});
    if (!m_timer.isActive())
        showNext();
}

void PlainMessageBar::showNext()
{
    if (m_queue.empty()) {
        hide();
        return;
    }
    const Pending next = m_queue.front();
    m_queue.pop_front();
    setText(next.text);
    // Also the store of the full text: reposition shortens from it, so a screen made wider gets
    // back words cut earlier.
    setAccessibleName(next.text);
    reposition();
    show();
    raise();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    m_timer.start(next.shownMs);
}

void PlainMessageBar::reposition()
{
    QWidget *screen = parentWidget();
    const int height = sizeHint().height();
    setGeometry(0, screen->height() - height, screen->width(), height);
    // The 32 is the left and right margins of 16 each, so a screen 400 wide leaves 368 for the
    // text.
    setText(fontMetrics().elidedText(accessibleName(), Qt::ElideRight, screen->width() - 32));
}

} // namespace shell
