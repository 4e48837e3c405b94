#pragma once
// The audio viewer's progress slider: a thin track, played part in the theme's ink, with a
// white round thumb and a halo while pressed. Every change the user makes, at each step of a drag, on a
// click on the track or by key, is reported at once as a fraction from 0 to 1.
#include <QAbstractSlider>
#include <algorithm>

class ProgressSlider : public QAbstractSlider
{
    Q_OBJECT
public:
    explicit ProgressSlider(QWidget *parent = nullptr);

    // Shows `fraction` (0..1) without reporting it.
    void setProgress(double fraction);
    [[nodiscard]] double progress() const;
    // The fraction at x in widget coordinates.
    [[nodiscard]] double fractionAt(double x) const;
    [[nodiscard]] bool isPressed() const { return m_pressed; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

    static constexpr int kSteps = 100000;
    static constexpr qreal kTrackHeight = 2.5;
    static constexpr qreal kThumbRadius = 6;
    static constexpr qreal kHaloRadius = 16;
    // Blacks of the light variant; the theme turns them into its ink. The rest is the theme's.
    static constexpr QRgb kPlayedColor = 0xDD000000;   // black at 87 %
    static constexpr QRgb kHaloColor = 0x1F000000;     // black at 12 %
    static constexpr QRgb kThumbColor = 0xFFFFFFFF;
    static constexpr QRgb kThumbEdgeColor = 0x33000000;
    static constexpr QRgb kDisabledTrackColor = 0x1F000000;
    static constexpr QRgb kDisabledThumbColor = 0xFF9E9E9E;

signals:
    void userChanged(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void takePointer(double x);
    [[nodiscard]] double trackLeft() const { return kHaloRadius; }
    [[nodiscard]] double trackWidth() const { return std::max(1.0, width() - 2 * kHaloRadius); }

    bool m_pressed = false;
    double m_fraction = 0;
};
