/*
 * Draws the wave bars in two stages, so that painting is only copying. advance takes an animation
 * value through the glide to bar places, prepareStrips finds or draws a strip for each bar look,
 * and invalidateChangedBars turns places into device-pixel blits and asks for a repaint.
 * paintEvent then reads the stored blits, strips and strip indices without computing any of them,
 * so these must change together and in that order. Resizing and new colours run through the same
 * path, with a full repaint forced first.
 */
#include "view/doc/media/wave_visualizer.h"

#include "kit/shadow_painter.h"
#include "view/doc/media/wave_animation.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

namespace audio = core::audio;

// How far a blurred shadow spreads past the shape that casts it.
constexpr int kShadowMargin = int(audio::kBarShadowBlur * 1.5 + 0.999);

QColor toColor(const audio::Argb &c) { return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)); }

int devicePixels(double logical, qreal dpr) { return int(std::lround(logical * dpr)); }

// The pill in a strip is longer than the tallest bar by this much, so that a bar's cut lies
// where the blurred shadow is even, away from the strip's own bottom end.
constexpr double kPillReserve = 2 * kShadowMargin;

} // namespace

// No bars are computed here: strips stay empty, and paint draws nothing, until the first resize or
// animation value calls advance. The clock starts before the connection is made because every
// advance reads it.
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

// Nanoseconds are divided down to keep fractions of a millisecond, which the glide gets as a
// double.
double WaveVisualizer::nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

// Takes effect with the next advance, which reads the flag for its targets; nothing is repainted
// here.
void WaveVisualizer::setPlaying(bool playing) { m_isPlaying = playing; }

// Advancing at once with the old value sets the new colours as glide targets even when the
// animation is not running.
void WaveVisualizer::setColors(const QColor &playing, const QColor &idle)
{
    m_color = playing;
    m_idleColor = idle;
    m_blitsShown = false;
    advance(m_value, nowMs());
}

QRectF WaveVisualizer::displayRect() const
{
    // A display 220 high in a widget 300 high starts at y = (300 - 220) / 2 = 40.
    const double h = audio::waveDisplayHeight(height());
    return {0, (height() - h) / 2, double(width()), h};
}

void WaveVisualizer::advance(double v, double nowMs)
{
    m_value = v;
    const QRectF display = displayRect();
    m_glide.retarget(
        audio::barTargets(display.width(), display.height(), v, m_isPlaying, m_color.rgba(), m_idleColor.rgba()),
        nowMs);
    // The glide is read at the same instant it was retargeted. Bar places come out relative to the
    // display, so its origin is added below.
    m_bars = audio::placeBars(m_glide.at(nowMs), display.width(), display.height());
    for (audio::BarShape &bar : m_bars) {
        bar.x += display.x();
        bar.y += display.y();
    }
    // Strips come first: the blits built by the next call index m_strips through m_stripOf.
    prepareStrips();
    invalidateChangedBars();
}

WaveVisualizer::Blit WaveVisualizer::blitOf(size_t i) const
{
    const qreal dpr = devicePixelRatioF();
    const audio::BarShape &bar = m_bars[i];
    const Strip &strip = m_strips[m_stripOf[i]];
    Blit b;
    b.left = devicePixels(bar.x - kShadowMargin, dpr);
    b.top = devicePixels(bar.y - kShadowMargin, dpr);
    b.width = strip.pixmap.width();
    // The cut lies where the bottom rounding begins. At ratio 1, a bar 50 high and 8 wide takes
    // the margin plus 46 rows from the top; the end piece starts at the same point of the longer
    // pill, so the two meet as one pill 50 high. The minimum keeps the top part from running into
    // the end rows.
    b.topRows = std::min(strip.endStart, devicePixels(kShadowMargin + bar.height - bar.width / 2, dpr));
    b.endRows = strip.pixmap.height() - strip.endStart;
    b.endStart = strip.endStart;
    // Strips can change index when prepareStrips rebuilds the list, but a moved pixmap keeps its
    // cache key, so an unchanged look still compares equal.
    b.strip = strip.pixmap.cacheKey();
    return b;
}

void WaveVisualizer::invalidateChangedBars()
{
    const qreal dpr = devicePixelRatioF();
    QRect dirty; // device pixels
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const Blit now = blitOf(i);
        // The new blit is stored even when a full repaint is due, since the next frame compares
        // against it.
        const Blit was = std::exchange(m_blits[i], now);
        if (!m_blitsShown || now == was)
            continue;
        if (now.left == was.left && now.width == was.width && now.strip == was.strip && now.bottom() == was.bottom()) {
            // Only rows near the top differ from the strip's uniform body: the shadow above
            // the pill, its rounded end and the shadow's blur below that end.
            const int band = devicePixels(2 * kShadowMargin + m_bars[i].width / 2 + audio::kBarShadowOffsetY, dpr) + 1;
            // With the top moving from 100 to 97 and a band of 30, rows 97 to 129 are repainted:
            // the band below the lower of the two tops covers both the old and the new rounding.
            const int from = std::min(was.top, now.top);
            const int to = std::min(std::max(was.top, now.top) + band, now.bottom());
            dirty |= QRect(now.left, from, now.width, to - from);
        } else {
            dirty |= QRect(was.left, was.top, was.width, was.bottom() - was.top);
            dirty |= QRect(now.left, now.top, now.width, now.bottom() - now.top);
        }
    }
    if (!m_blitsShown) {
        m_blitsShown = true;
        update(paintedArea());
        return;
    }
    if (dirty.isEmpty())
        return;
    // One rectangle: a region of a band per bar made each frame dearer (clipping, and the
    // parents' painting piece by piece) than the rows it spared.
    update(QRectF(dirty.x() / dpr, dirty.y() / dpr, dirty.width() / dpr, dirty.height() / dpr).toAlignedRect());
}

QRect WaveVisualizer::paintedArea() const
{
    // The display and the shadows under its bars; nothing else of the widget changes.
    const double below = audio::kBarShadowOffsetY + kShadowMargin;
    // Only the bottom edge is extended, by the shadow's drop and its blur, then cut to the widget.
    return displayRect().adjusted(0, 0, 0, below).toAlignedRect().intersected(rect());
}

// A resize moves the display itself, so old blits are no basis for comparison and the next update
// covers everything.
void WaveVisualizer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_blitsShown = false;
    advance(m_value, nowMs());
}

WaveVisualizer::Mask WaveVisualizer::makeMask(double width, double capacity) const
{
    const qreal dpr = devicePixelRatioF();
    const double pillHeight = capacity + kPillReserve;
    QImage pill(QSizeF((width + 2 * kShadowMargin) * dpr, (pillHeight + 2 * kShadowMargin) * dpr).toSize(),
                QImage::Format_ARGB32_Premultiplied);
    pill.fill(Qt::transparent);
    {
        QPainter p(&pill);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(kShadowMargin, kShadowMargin, width, pillHeight), width / 2, width / 2);
    }
    // The blur works on device pixels, so its radius is scaled too. The painter's scope has closed
    // by now, as the image must not be in use by a painter when it is read.
    return {width, capacity, kit::ShadowPainter::blurred(pill, audio::kBarShadowBlur * dpr)};
}

WaveVisualizer::Strip WaveVisualizer::makeStrip(const audio::BarShape &bar, const Mask &mask) const
{
    const qreal dpr = devicePixelRatioF();
    const double pillHeight = mask.capacity + kPillReserve;
    const int offset = devicePixels(audio::kBarShadowOffsetY, dpr);
    // The extra rows at the bottom hold the shadow, which is drawn lower than the pill by this
    // offset.
    QImage strip(mask.image.width(), mask.image.height() + offset, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    {
        QPainter p(&strip);
        p.setOpacity(bar.shadowAlpha);
        // The mask is already in device pixels, so it is drawn before the painter is scaled; only
        // the pill uses logical units. The shadow's opacity is reset first for the pill, whose
        // colour carries its own alpha.
        p.drawImage(0, offset, mask.image);
        p.setOpacity(1);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.setPen(Qt::NoPen);
        p.setBrush(toColor(bar.color));
        p.drawRoundedRect(QRectF(kShadowMargin, kShadowMargin, bar.width, pillHeight), bar.width / 2, bar.width / 2);
    }
    return {bar.width, bar.color, bar.shadowAlpha, mask.capacity, QPixmap::fromImage(std::move(strip)),
            devicePixels(kShadowMargin + pillHeight - bar.width / 2, dpr)};
}

void WaveVisualizer::prepareStrips()
{
    // The early exit needs a non-empty list, as every m_stripOf entry starts at 0 and would
    // otherwise index nothing. all_of visits the bars in order, which keeps the lambda's own index
    // in step with them.
    double tallest = 0;
    for (const audio::BarShape &bar : m_bars)
        tallest = std::max(tallest, bar.height);
    // Most frames only move the bars: every bar keeps the strip it has.
    const bool kept = !m_strips.empty() &&
                      std::all_of(m_bars.begin(), m_bars.end(), [&, i = size_t(0)](const audio::BarShape &bar) mutable {
                          const Strip &s = m_strips[m_stripOf[i++]];
                          return s.capacity >= tallest && s.width == bar.width && s.color == bar.color &&
                                 s.shadowAlpha == bar.shadowAlpha;
                      });
    if (kept)
        return;
    // Drawing for the tallest bar this display allows, not just the tallest now, spares redrawing
    // while bars grow.
    const double capacity = std::max(tallest, audio::maxBarHeight(displayRect().height()));
    std::vector<Mask> masks;
    std::vector<Strip> strips;
    // Moves a matching entry that is tall enough from the old list to the new one. What is left in
    // the old lists is dropped when they are overwritten at the end.
    auto take = [tallest](auto &from, auto &to, auto same) {
        auto it = std::find_if(from.begin(), from.end(), [&](const auto &x) { return x.capacity >= tallest && same(x); });
        if (it == from.end())
            return false;
        to.push_back(std::move(*it));
        from.erase(it);
        return true;
    };
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const audio::BarShape &bar = m_bars[i];
        auto sameLook = [&bar](const Strip &s) {
            return s.width == bar.width && s.color == bar.color && s.shadowAlpha == bar.shadowAlpha;
        };
        auto used = std::find_if(strips.begin(), strips.end(), [&](const Strip &s) { return sameLook(s); });
        if (used == strips.end()) {
            if (!take(m_strips, strips, sameLook)) {
                auto sameWidth = [&bar](const Mask &m) { return m.width == bar.width; };
                auto mask = std::find_if(masks.begin(), masks.end(), sameWidth);
                if (mask == masks.end()) {
                    if (!take(m_masks, masks, sameWidth))
                        masks.push_back(makeMask(bar.width, capacity));
                    mask = std::prev(masks.end());
                }
                strips.push_back(makeStrip(bar, *mask));
            }
            // push_back may have moved the vector's storage, so the iterator is taken afresh from
            // the end.
            used = std::prev(strips.end());
        }
        m_stripOf[i] = size_t(used - strips.begin());
    }
    m_masks = std::move(masks);
    m_strips = std::move(strips);
}

void WaveVisualizer::paintEvent(QPaintEvent *event)
{
    if (m_strips.empty())
        return; // no frame yet
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    // Widened outwards to whole device pixels: at ratio 1.5, a rectangle at 10 with size 20
    // becomes one at 15 with size 30.
    const QRect dirty =
        QRectF(QRectF(event->rect()).topLeft() * dpr, QRectF(event->rect()).size() * dpr).toAlignedRect();
    painter.scale(1 / dpr, 1 / dpr); // whole device pixels: every blit stays unscaled
    for (size_t i = 0; i < m_bars.size(); ++i) {
        const Blit &b = m_blits[i];
        if (!dirty.intersects(QRect(b.left, b.top, b.width, b.bottom() - b.top)))
            continue;
        const QPixmap &pixmap = m_strips[m_stripOf[i]].pixmap;
        // The strip's rows between topRows and endStart are skipped, which is how one strip serves
        // bars of different heights.
        painter.drawPixmap(QRect(b.left, b.top, b.width, b.topRows), pixmap, QRect(0, 0, b.width, b.topRows));
        painter.drawPixmap(QRect(b.left, b.top + b.topRows, b.width, b.endRows), pixmap,
                           QRect(0, b.endStart, b.width, b.endRows));
    }
}
