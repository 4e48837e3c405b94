#include "view/doc/media/wave_visualizer.h"

#include "kit/shadow_painter.h"
#include "view/doc/media/wave_animation.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace {

namespace audio = core::audio;

// How far a blurred shadow spreads past the shape that casts it.
int shadowMargin() { return int(std::ceil(audio::kBarShadowBlur * 1.5)); }

QColor toColor(const audio::Argb &c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }

} // namespace

WaveVisualizer::WaveVisualizer(WaveAnimation *animation, bool isPlaying, const QColor &color, QWidget *parent)
    : QWidget(parent), m_animation(animation), m_isPlaying(isPlaying), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_clock.start();
    if (animation) {
        m_value = animation->value();
        connect(animation, &WaveAnimation::valueChanged, this, [this](double v) { advance(v, nowMs()); });
    }
}

double WaveVisualizer::nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

void WaveVisualizer::setPlaying(bool playing) { m_isPlaying = playing; }

QRectF WaveVisualizer::displayRect() const
{
    const double h = audio::waveDisplayHeight(height());
    return {0, (height() - h) / 2, double(width()), h};
}

void WaveVisualizer::advance(double v, double nowMs)
{
    m_value = v;
    const QRectF display = displayRect();
    m_glide.retarget(audio::barTargets(display.width(), display.height(), v, m_isPlaying, m_color.rgba()), nowMs);
    m_bars = audio::placeBars(m_glide.at(nowMs), display.width(), display.height());
    for (audio::BarShape &bar : m_bars) {
        bar.x += display.x();
        bar.y += display.y();
    }
    update(paintedArea());
}

QRect WaveVisualizer::paintedArea() const
{
    // The display and the shadows under its bars; nothing else of the widget changes.
    const double below = audio::kBarShadowOffsetY + shadowMargin();
    return displayRect().adjusted(0, 0, 0, below).toAlignedRect().intersected(rect());
}

void WaveVisualizer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    advance(m_value, nowMs());
}

const QPixmap &WaveVisualizer::shadowFor(double barWidth)
{
    if (barWidth == m_shadowBarWidth && !m_shadow.isNull())
        return m_shadow;
    // A black pill one pixel longer than its two round ends, blurred once; its middle row
    // stretches to any bar height.
    const qreal dpr = devicePixelRatioF();
    const int margin = shadowMargin();
    const QSizeF size(barWidth + 2 * margin, barWidth + 1 + 2 * margin);
    QImage pill((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    pill.fill(Qt::transparent);
    {
        QPainter p(&pill);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, barWidth, barWidth + 1), barWidth / 2, barWidth / 2);
    }
    m_shadow = QPixmap::fromImage(kit::ShadowPainter::blurred(pill, audio::kBarShadowBlur * dpr));
    m_shadow.setDevicePixelRatio(dpr);
    m_shadowBarWidth = barWidth;
    return m_shadow;
}

void WaveVisualizer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = shadowMargin();
    for (const audio::BarShape &bar : m_bars) {
        if (bar.width <= 0)
            continue;
        const QPixmap &shadow = shadowFor(bar.width);
        const qreal dpr = shadow.devicePixelRatio();
        const double cap = margin + bar.width / 2; // rows of each end above and below the stretched row
        const double left = bar.x - margin;
        const double top = bar.y + audio::kBarShadowOffsetY - margin;
        const double fullWidth = bar.width + 2 * margin;
        const double stretched = std::max(0.0, bar.height - bar.width);
        painter.setOpacity(bar.shadowAlpha);
        painter.drawPixmap(QRectF(left, top, fullWidth, cap), shadow, QRectF(0, 0, fullWidth * dpr, cap * dpr));
        painter.drawPixmap(QRectF(left, top + cap, fullWidth, stretched), shadow,
                           QRectF(0, cap * dpr, fullWidth * dpr, 1 * dpr));
        painter.drawPixmap(QRectF(left, top + cap + stretched, fullWidth, cap), shadow,
                           QRectF(0, (cap + 1) * dpr, fullWidth * dpr, cap * dpr));
    }
    painter.setOpacity(1);
    painter.setPen(Qt::NoPen);
    for (const audio::BarShape &bar : m_bars) {
        const double radius = std::min(bar.width, bar.height) / 2;
        painter.setBrush(toColor(bar.color));
        painter.drawRoundedRect(QRectF(bar.x, bar.y, bar.width, bar.height), radius, radius);
    }
}
