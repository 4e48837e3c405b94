/*
 * Keeps one exact fraction for painting and a whole per cent for the QProgressBar beneath: at
 * 0.256 and 200 px wide, the black part is 51.2 px while the value reads 26.
 */
#include "view/doc/media/video_progress_bar.h"

#include "kit/soft_theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr QRgb kTrackColor = 0xFFE0E0E0; // grey 300
}

VideoProgressBar::VideoProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, kSteps);
    setValue(0);
    setTextVisible(false);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Playback progress"));
}

void VideoProgressBar::setFraction(double fraction)
{
    // NaN and infinities, such as a division by a zero duration gives, show as empty; std::clamp
    // alone would let NaN through.
    const double shown = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    if (shown == m_fraction)
        return;
    m_fraction = shown;
    setValue(int(std::lround(shown * kSteps)));
    update();
}

double VideoProgressBar::filledWidth() const { return width() * m_fraction; }

void VideoProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kTrackColor));
    painter.fillRect(QRectF(0, 0, filledWidth(), height()), QColor::fromRgba(kit::colors::kBlack));
}
