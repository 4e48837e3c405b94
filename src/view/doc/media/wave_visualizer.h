#pragma once
// The audio viewer's bar display: 28 pills standing on the bottom of a display as wide as the
// widget and at most 220 high, centred in it. Each animation frame sets new targets from the
// wave formula; the bars glide towards them over 180 ms. The geometry of the next paint is
// computed when a frame arrives; paint only draws it, blitting parts of one cached shadow strip.
#include "core/media/audio_rules.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class WaveAnimation;

class WaveVisualizer : public QWidget
{
    Q_OBJECT
public:
    // Follows `animation` (not owned) for as long as both exist.
    WaveVisualizer(WaveAnimation *animation, bool isPlaying, const QColor &color, QWidget *parent = nullptr);

    void setPlaying(bool playing);
    [[nodiscard]] bool isPlaying() const { return m_isPlaying; }
    [[nodiscard]] QColor color() const { return m_color; }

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
    [[nodiscard]] double nowMs() const;
    [[nodiscard]] QRect paintedArea() const;
    // Makes the shadow strip again when the bars outgrow it or change width.
    void prepareShadow();

    QPointer<WaveAnimation> m_animation;
    bool m_isPlaying;
    QColor m_color;
    double m_value = 0;
    QElapsedTimer m_clock;
    core::audio::BarGlide m_glide;
    core::audio::BarShapes m_bars{};
    QPixmap m_shadow; // in device pixels
    double m_shadowBarWidth = -1;
    double m_shadowCapacity = 0; // the tallest bar the strip serves
};
