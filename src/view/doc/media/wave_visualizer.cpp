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
    prepareShadow();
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

void WaveVisualizer::prepareShadow()
{
    double tallest = 0;
    for (const audio::BarShape &bar : m_bars)
        tallest = std::max(tallest, bar.height);
    const double barWidth = m_bars[0].width;
    if (!m_shadow.isNull() && barWidth == m_shadowBarWidth && tallest <= m_shadowCapacity)
        return;
    // One blurred black pill taller than any bar: a bar's shadow is its top part cut at the
    // bar's height, then its bottom end, so that paint only blits. The extra length keeps the
    // cut away from where the bottom end's blur begins.
    const int margin = shadowMargin();
    const double capacity = std::max(tallest, audio::maxBarHeight(displayRect().height()));
    const double pillHeight = capacity + 2 * margin;
    const qreal dpr = devicePixelRatioF();
    QImage pill(QSizeF((barWidth + 2 * margin) * dpr, (pillHeight + 2 * margin) * dpr).toSize(),
                QImage::Format_ARGB32_Premultiplied);
    pill.fill(Qt::transparent);
    {
        QPainter p(&pill);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(margin, margin, barWidth, pillHeight), barWidth / 2, barWidth / 2);
    }
    m_shadow = QPixmap::fromImage(kit::ShadowPainter::blurred(pill, audio::kBarShadowBlur * dpr));
    m_shadowBarWidth = barWidth;
    m_shadowCapacity = capacity;
}

void WaveVisualizer::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    const int margin = shadowMargin();
    const qreal dpr = devicePixelRatioF();
    painter.save();
    painter.scale(1 / dpr, 1 / dpr); // the shadows are blitted in whole device pixels
    const int stripWidth = m_shadow.width();
    const int stripHeight = m_shadow.height();
    for (const audio::BarShape &bar : m_bars) {
        const int endRows = int(std::lround((margin + bar.width / 2) * dpr));
        const int topRows = int(std::lround((margin + bar.height - bar.width / 2) * dpr));
        const int left = int(std::lround((bar.x - margin) * dpr));
        const int top = int(std::lround((bar.y + audio::kBarShadowOffsetY - margin) * dpr));
        painter.setOpacity(bar.shadowAlpha);
        painter.drawPixmap(QRect(left, top, stripWidth, topRows), m_shadow, QRect(0, 0, stripWidth, topRows));
        painter.drawPixmap(QRect(left, top + topRows, stripWidth, endRows), m_shadow,
                           QRect(0, stripHeight - endRows, stripWidth, endRows));
    }
    painter.restore();
    painter.setOpacity(1);
    painter.setPen(Qt::NoPen);
    for (const audio::BarShape &bar : m_bars) {
        const double radius = std::min(bar.width, bar.height) / 2;
        painter.setBrush(toColor(bar.color));
        painter.drawRoundedRect(QRectF(bar.x, bar.y, bar.width, bar.height), radius, radius);
    }
}
