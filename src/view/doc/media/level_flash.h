#pragma once
// A small soft label that shows a level (the volume) for a moment over a media screen and
// fades. It is a label to assistive technology, and each showing is announced.
#include <QLabel>
#include <QVariantAnimation>

class LevelFlash : public QLabel
{
    Q_OBJECT
public:
    static constexpr int kHoldMs = 700;
    static constexpr int kFadeMs = 300;
    static constexpr int kTopMargin = 16;
    static constexpr int kPaddingX = 14;
    static constexpr int kPaddingY = 6;
    static constexpr double kFillAlpha = 0.75;

    // Fully shown while held, then linearly out.
    [[nodiscard]] static constexpr double opacityAt(double ms)
    {
        return ms <= kHoldMs ? 1.0 : ms >= kHoldMs + kFadeMs ? 0.0 : 1.0 - (ms - kHoldMs) / kFadeMs;
    }

    // Floats over `host`, near its top and centred.
    explicit LevelFlash(QWidget *host);

    void flash(const QString &text);
    [[nodiscard]] double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QVariantAnimation m_clock;
    double m_opacity = 0;
};
