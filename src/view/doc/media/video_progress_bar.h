#pragma once
// The video viewer's thin progress bar: black over grey 300, never filled beyond its width.
// A QProgressBar underneath, so assistive technology reads it as one.
#include <QProgressBar>

class VideoProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    static constexpr int kHeight = 4;
    // Whole per cents: assistive technology hears of a change at most a hundred times a video,
    // not at every position report. The black part is drawn from the exact fraction.
    static constexpr int kSteps = 100;

    explicit VideoProgressBar(QWidget *parent = nullptr);

    // Any value; the bar shows it limited to 0..1.
    void setFraction(double fraction);
    [[nodiscard]] double fraction() const { return m_fraction; }
    // Width of the black part for the current geometry.
    [[nodiscard]] double filledWidth() const;

    [[nodiscard]] QSize sizeHint() const override { return {100, kHeight}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction = 0;
};
