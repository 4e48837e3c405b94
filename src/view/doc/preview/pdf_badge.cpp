/*
 * Draws a pill-shaped label whose opacity follows the time since the view last moved.
 * noteMovement() restarts the clock and the timer; each tick() works out the opacity from the
 * elapsed time, shows or hides the widget and repaints on a change, until the label has faded out
 * and the timer stops. The text is set separately and fixes the widget's size.
 */
#include "view/doc/preview/pdf_badge.h"

#include "core/pdf/page_navigation.h"
#include "kit/soft_theme.h"
#include "kit/text_style.h"

#include <QPainter>

namespace {
constexpr int kTickMs = 30;
constexpr int kPaddingX = 12;
constexpr int kPaddingY = 5;
constexpr double kTextPixels = 13;
} // namespace

PdfBadge::PdfBadge(QWidget *parent) : QWidget(parent)
{
    setFont(kit::TextStyle{.pixelSize = kTextPixels}.font());
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &PdfBadge::tick);
    hide();
}

void PdfBadge::setText(const QString &text, const QString &accessibleName)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(accessibleName);
    // sizeHint() measures m_text, so the new text must be stored first.
    resize(sizeHint());
    update();
}

QSize PdfBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text) + 2 * kPaddingX, metrics.height() + 2 * kPaddingY};
}

void PdfBadge::noteMovement()
{
    // A half-faded badge comes back from the opacity it has now instead of jumping.
    m_fromOpacity = m_opacity;
    m_sinceMovement.start();
    if (!m_ticker.isActive())
        m_ticker.start();
    tick();
}

void PdfBadge::tick()
{
    const double since = m_sinceMovement.isValid() ? double(m_sinceMovement.elapsed()) : 1e9;
    const double opacity = core::pdf::pageLabelOpacity(since, m_fromOpacity);
    // Zero opacity alone must not stop the timer: a hidden badge that has just been told of a
    // movement may still be at 0 on its first tick. Past the hold time, 0 means that the fade is
    // over.
    if (opacity <= 0 && since > core::pdf::kLabelHoldMs)
        m_ticker.stop();
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    // Hidden, it lets clicks through to the pages.
    setVisible(opacity > 0);
    update();
}

void PdfBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kit::colors::kBlack54));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(QColor::fromRgba(kit::colors::kWhite));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
