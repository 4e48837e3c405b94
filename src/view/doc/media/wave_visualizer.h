#pragma once
// The audio viewer's bar display: 28 pills standing on the bottom of a display as wide as the
// widget and at most 220 high, centred in it. Each animation frame sets new targets from the
// wave formula; the bars glide towards them over 180 ms. When a frame arrives the bars' places
// are computed and each look (width, colour, shadow) is drawn once, shadow and pill, into a
// strip taller than any bar; paint then only blits each bar's top part and its bottom end.
// A frame repaints only the rectangle around the bars whose blit moved by a whole device pixel,
// and there only the band around their rounded tops: the rest of a bar's strip is the same row
// over and over.
#include "core/media/audio_rules.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <array>
#include <vector>

class WaveAnimation;

class WaveVisualizer : public QWidget
{
    Q_OBJECT
public:
    // Follows `animation` (not owned) for as long as both exist.
    WaveVisualizer(WaveAnimation *animation, bool isPlaying, const QColor &color, QWidget *parent = nullptr);

    void setPlaying(bool playing);
    [[nodiscard]] bool isPlaying() const { return m_isPlaying; }
    // The bars' colour while playing and while not; the bars glide to new colours as to any target.
    void setColors(const QColor &playing, const QColor &idle);
    [[nodiscard]] QColor color() const { return m_color; }
    [[nodiscard]] QColor idleColor() const { return m_idleColor; }

    // The display inside the widget: full width, centred vertically.
    [[nodiscard]] QRectF displayRect() const;
    // The bars as the next paint draws them, in widget coordinates.
    [[nodiscard]] const core::audio::BarShapes &bars() const { return m_bars; }
    // Sets the targets for animation value `v` at `nowMs` on the glide clock and recomputes the bars.
    void advance(double v, double nowMs);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A blurred black pill of one width, the shadow of every bar of that width.
    struct Mask {
        double width = 0;
        double capacity = 0; // the tallest bar it serves
        QImage image;        // device pixels
    };
    // A bar of one look at the strip's full height: its shadow, then its pill over it.
    struct Strip {
        double width = 0;
        core::audio::Argb color;
        double shadowAlpha = 0;
        double capacity = 0;
        QPixmap pixmap;   // device pixels
        int endStart = 0; // first row of the bottom end
    };
    // Where paint puts a bar, in device pixels: its strip's top rows, then its bottom end.
    struct Blit {
        int left = 0;
        int top = 0;
        int width = 0;
        int topRows = 0;
        int endRows = 0;
        int endStart = 0;
        qint64 strip = 0; // the strip's pixmap, by cache key
        [[nodiscard]] int bottom() const { return top + topRows + endRows; }
        friend bool operator==(const Blit &, const Blit &) = default;
    };

    [[nodiscard]] double nowMs() const;
    [[nodiscard]] QRect paintedArea() const;
    // Finds or makes the strip of each bar, keeping only those in use.
    void prepareStrips();
    [[nodiscard]] Mask makeMask(double width, double capacity) const;
    [[nodiscard]] Strip makeStrip(const core::audio::BarShape &bar, const Mask &mask) const;
    [[nodiscard]] Blit blitOf(size_t bar) const;
    // Takes the new blits and repaints what they change.
    void invalidateChangedBars();

    QPointer<WaveAnimation> m_animation;
    bool m_isPlaying;
    QColor m_color;
    QColor m_idleColor = QColor::fromRgba(core::audio::kIdleBarColor);
    double m_value = 0;
    QElapsedTimer m_clock;
    core::audio::BarGlide m_glide;
    core::audio::BarShapes m_bars{};
    std::vector<Mask> m_masks;
    std::vector<Strip> m_strips;
    std::array<size_t, core::audio::kBarCount> m_stripOf{};
    std::array<Blit, core::audio::kBarCount> m_blits{};
    bool m_blitsShown = false; // false: the next frame repaints the whole display
};
