#include "kit/soft_button.h"

#include "core/layout/animation_curves.h"
#include "kit/shadow_painter.h"
#include "kit/theme_host.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kit {

SoftButton::SoftButton(const SoftStyle &style, QWidget *parent) : QAbstractButton(parent), m_style(style)
{
    ensureShadowCaster(parent);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, &SoftButton::tick);
    connect(this, &QAbstractButton::pressed, this, &SoftButton::startSink);
    connect(this, &QAbstractButton::released, this, &SoftButton::requestRise);
    connect(&ThemeHost::instance(), &ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void SoftButton::setSoftStyle(const SoftStyle &style)
{
    m_style = style;
    update();
    updateShadowArea(this, this);
}

ResolvedStyle SoftButton::resolvedSoftStyle() const { return resolve(m_style, theme()); }

bool SoftButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        ensureShadowCaster(parentWidget());
    return QAbstractButton::event(event);
}

void SoftButton::mousePressEvent(QMouseEvent *event)
{
    if (!m_hasAction) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void SoftButton::startSink()
{
    if (!m_hasAction)
        return;
    m_sinking = true;
    m_riseRequested = false;
    m_phaseStartDepth = m_depthFactor;
    m_phaseStartScale = m_scale;
    m_pressClock.start();
    m_phaseClock.start();
    m_frameTimer.start();
}

void SoftButton::requestRise()
{
    m_riseRequested = true;
    m_frameTimer.start();
}

void SoftButton::tick()
{
    if (m_sinking && m_riseRequested && m_pressClock.elapsed() >= core::kPressMinimumMs) {
        m_sinking = false;
        m_phaseStartDepth = m_depthFactor;
        m_phaseStartScale = m_scale;
        m_phaseClock.start();
    }
    const double elapsed = double(m_phaseClock.elapsed());
    // Each phase moves linearly from where the last one left off.
    const double depthT = core::clamp01(elapsed / core::kPressDepthMs);
    const double scaleT = core::clamp01(elapsed / core::kPressScaleMs);
    const double depthTarget = m_sinking ? 0.0 : 1.0;
    const double scaleTarget = m_sinking ? core::kPressedScale : 1.0;
    m_depthFactor = m_phaseStartDepth + (depthTarget - m_phaseStartDepth) * depthT;
    m_scale = m_phaseStartScale + (scaleTarget - m_phaseStartScale) * scaleT;
    if (!m_sinking && depthT >= 1.0 && scaleT >= 1.0)
        m_frameTimer.stop();
    if (m_sinking && depthT >= 1.0 && scaleT >= 1.0 && !m_riseRequested)
        m_frameTimer.stop();
    update();
    updateShadowArea(this, this);
}

void SoftButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF full = QRectF(rect());
    if (m_scale != 1.0) {
        painter.translate(full.center());
        painter.scale(m_scale, m_scale);
        painter.translate(-full.center());
    }
    const ResolvedStyle style = resolvedSoftStyle();
    const QPainterPath face = surfacePath(full, style);
    painter.fillPath(face, style.color);
    painter.save();
    painter.setClipPath(face, Qt::IntersectClip);
    paintContent(painter, full);
    painter.restore();
    if (hasFocus()) {
        QPen pen(theme().accentColor, 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(surfacePath(full.adjusted(1, 1, -1, -1), style));
    }
}

} // namespace kit
