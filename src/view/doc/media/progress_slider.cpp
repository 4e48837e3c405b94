/*
 * Keeps the playback position as a fraction and mirrors it, rounded to steps, in the base slider's
 * value. Programmatic changes enter through setProgress and are silent; pointer and key changes
 * update the fraction first and then emit userChanged. While the pointer holds the thumb, incoming
 * progress is ignored. Painting uses the exact fraction, not the rounded value.
 */
#include "view/doc/media/progress_slider.h"

#include "kit/theme_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

ProgressSlider::ProgressSlider(QWidget *parent) : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setRange(0, kSteps);
    // Of 100000 steps, an arrow key moves 1000, which is 1 %, and a page key 10000, which is 10 %.
    setSingleStep(kSteps / 100);
    setPageStep(kSteps / 10);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Playback position"));
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
    // Keys move the slider through actions; report what they did.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == SliderMove || action == SliderNoAction)
            return; // the pointer reports itself
        // When this signal arrives, the slider position already holds the target but the value
        // does not yet, so the position is read.
        m_fraction = double(sliderPosition()) / kSteps;
        emit userChanged(m_fraction);
    });
}

QSize ProgressSlider::sizeHint() const { return {200, int(2 * kHaloRadius)}; }
QSize ProgressSlider::minimumSizeHint() const { return {int(4 * kHaloRadius), int(2 * kHaloRadius)}; }

void ProgressSlider::setProgress(double fraction)
{
    if (m_pressed)
        fraction = m_fraction; // the pointer holds the thumb
    fraction = std::clamp(fraction, 0.0, 1.0);
    m_fraction = fraction;
    // The blocker mutes the base slider's own signals, such as valueChanged. A fraction of 0.25 is
    // stored as 25000.
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(fraction * kSteps)));
    // Two close fractions can round to the same step, in which case setValue changes nothing, so
    // the repaint is requested here.
    update();
}

double ProgressSlider::progress() const { return m_fraction; }

// In a widget 232 wide the track starts at 16 and is 200 wide, so x = 66 gives 50 / 200 = 0.25.
// Positions beyond either end give 0 or 1.
double ProgressSlider::fractionAt(double x) const { return std::clamp((x - trackLeft()) / trackWidth(), 0.0, 1.0); }

void ProgressSlider::takePointer(double x)
{
    const double fraction = fractionAt(x);
    // During a drag, moves that leave the fraction unchanged, such as those beyond an end of the
    // track, are not reported again.
    if (fraction == m_fraction && m_pressed)
        return;
    m_fraction = fraction;
    {
        const QSignalBlocker quiet(this);
        setValue(int(std::lround(fraction * kSteps)));
    }
    update();
    emit userChanged(fraction);
}

void ProgressSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // With the flag cleared, takePointer reports the press even when it lands exactly on the
    // current position. The flag is set only afterwards, to start the drag.
    m_pressed = false;
    takePointer(event->position().x());
    m_pressed = true;
    update();
}

void ProgressSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed)
        takePointer(event->position().x());
}

void ProgressSlider::mouseReleaseEvent(QMouseEvent *)
{
    m_pressed = false;
    update();
}

void ProgressSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool enabled = isEnabled();
    const kit::SoftTheme &theme = kit::theme();
    const double cy = height() / 2.0;
    // The thumb's centre runs from one end of the track to the other. The margin of one halo
    // radius on each side leaves room for the halo at both ends.
    const double thumbX = trackLeft() + m_fraction * trackWidth();
    const QRectF track(trackLeft(), cy - kTrackHeight / 2, trackWidth(), kTrackHeight);
    const qreal round = kTrackHeight / 2;
    const QColor disabledTrack = theme.text(kDisabledTrackColor);
    painter.setBrush(enabled ? theme.trackRest : disabledTrack);
    painter.drawRoundedRect(track, round, round);
    painter.setBrush(enabled ? theme.text(kPlayedColor) : disabledTrack);
    painter.drawRoundedRect(QRectF(track.left(), track.top(), thumbX - track.left(), kTrackHeight), round, round);
    if (m_pressed) {
        painter.setBrush(theme.text(kHaloColor));
        painter.drawEllipse(QPointF(thumbX, cy), kHaloRadius, kHaloRadius);
    }
    // A faint edge keeps the white thumb visible on a light background.
    painter.setBrush(QColor::fromRgba(kThumbEdgeColor));
    painter.drawEllipse(QPointF(thumbX, cy + 0.5), kThumbRadius + 0.75, kThumbRadius + 0.75);
    painter.setBrush(QColor::fromRgba(enabled ? kThumbColor : kDisabledThumbColor));
    painter.drawEllipse(QPointF(thumbX, cy), kThumbRadius, kThumbRadius);
}
