/*
 * Runs a button's hover lift and press sink from one 16 ms timer and three clocks. Pointer and
 * press events only note the starting values and start a clock and the timer; tick then works out
 * depth, scale and lift from the elapsed time and repaints both the face and the shadow. The
 * shadow code reads the outcome back through depthFactor and pressScale. A separate
 * application-wide filter on key and mouse presses decides whether the focus ring shows.
 */
#include "kit/soft_button.h"

#include "core/layout/animation_curves.h"
#include "kit/shadow_host.h"
#include "kit/shadow_painter.h"
#include "kit/theme_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace kit {
namespace {

// Whether the user is moving focus with the keyboard: Tab starts it, any mouse press ends it.
class FocusInputTracker : public QObject
{
public:
    static FocusInputTracker &instance()
    {
        static auto *tracker = new FocusInputTracker(qApp);
        return *tracker;
    }
    [[nodiscard]] bool byKeyboard() const { return m_byKeyboard; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                set(true);
        } else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) {
            set(false);
        }
        return false;
    }

private:
    explicit FocusInputTracker(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }
    void set(bool byKeyboard)
    {
        if (m_byKeyboard == byKeyboard)
            return;
        m_byKeyboard = byKeyboard;
        // The focus itself need not move when the kind of input changes, so the focused widget is
        // repainted to show or drop its ring.
        if (QWidget *focused = QApplication::focusWidget())
            focused->update();
    }
    bool m_byKeyboard = false;
};

} // namespace

SoftButton::SoftButton(const SoftStyle &style, QWidget *parent) : QAbstractButton(parent), m_style(style)
{
    registerShadowSource(this, this);
    // Starts the tracker with the first button; if it were first created while painting, it would
    // miss the Tab press that brought the focus.
    FocusInputTracker::instance();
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
    refreshShadow(this);
}

ResolvedStyle SoftButton::resolvedSoftStyle() const { return resolve(m_style, theme()); }

bool SoftButton::showsFocusRing() const
{
    // As desktop toolkits do: a ring while moving with Tab, none after a click, even when
    // the program then hands the focus on (a drawer that closes gives it back).
    return hasFocus() && FocusInputTracker::instance().byKeyboard();
}

void SoftButton::mousePressEvent(QMouseEvent *event)
{
    // Ignoring the event offers the press to the parent widget, and as the base class never sees
    // it, the button neither goes down nor clicks.
    if (!m_hasAction) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

double SoftButton::depthFactor() const
{
    return core::liftedDepthFactor(m_depthFactor, m_lift, resolvedSoftStyle().depth);
}

void SoftButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    startLift(true);
}

void SoftButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    startLift(false);
}

void SoftButton::startLift(bool hovered)
{
    // A button that does nothing gives no feedback either.
    if (!m_hasAction || !isEnabled() || hovered == m_hovered)
        return;
    m_hovered = hovered;
    // Starts from the lift reached so far, so a pointer that leaves halfway lets the button settle
    // from there without a jump.
    m_liftStart = m_lift;
    m_liftClock.start();
    m_frameTimer.start();
}

void SoftButton::startSink()
{
    if (!m_hasAction)
        return;
    m_sinking = true;
    m_riseRequested = false;
    m_phaseStartDepth = m_depthFactor;
    m_phaseStartScale = m_scale;
    // Two clocks are needed: this one times the whole press for its minimum length, while the
    // phase clock starts again when the rise begins.
    m_pressClock.start();
    m_phaseClock.start();
    m_frameTimer.start();
}

void SoftButton::requestRise()
{
    // Only notes the wish to rise; tick decides when. The timer is started again because it stops
    // once a long press has fully sunk.
    m_riseRequested = true;
    m_frameTimer.start();
}

void SoftButton::tick()
{
    // With the 100 ms minimum, a release after 40 ms keeps the button sinking until the first tick
    // at or after 100 ms; the rise then starts from the depth and scale reached by then.
    if (m_sinking && m_riseRequested && m_pressClock.elapsed() >= core::kPressMinimumMs) {
        m_sinking = false;
        m_phaseStartDepth = m_depthFactor;
        m_phaseStartScale = m_scale;
        m_phaseClock.start();
    }
    // A button only hovered so far has no press phase: it is at rest.
    const double elapsed = m_phaseClock.isValid() ? double(m_phaseClock.elapsed()) : double(core::kPressScaleMs);
    const core::PressFrame frame = core::pressFrameFrom({m_phaseStartDepth, m_phaseStartScale}, elapsed, m_sinking);
    m_depthFactor = frame.depthFactor;
    m_scale = frame.scale;
    const double liftElapsed = m_liftClock.isValid() ? double(m_liftClock.elapsed()) : double(core::kHoverLiftMs);
    m_lift = core::hoverLiftFrom(m_liftStart, liftElapsed, m_hovered);
    const bool phaseDone = elapsed >= std::max(core::kPressDepthMs, core::kPressScaleMs);
    const bool liftDone = liftElapsed >= core::kHoverLiftMs;
    // A released press still waiting for its minimum time keeps the timer running, since nothing
    // else would start the rise.
    if (phaseDone && liftDone && (!m_sinking || !m_riseRequested))
        m_frameTimer.stop();
    update();
    // The shadow is painted by the host, so repainting the button alone would leave it a frame
    // behind the face.
    refreshShadow(this);
}

void SoftButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF full = QRectF(rect());
    // Scales about the centre, as faceIn does for the shadow, so face and shadow shrink together.
    if (m_scale != 1.0) {
        painter.translate(full.center());
        painter.scale(m_scale, m_scale);
        painter.translate(-full.center());
    }
    const ResolvedStyle style = resolvedSoftStyle();
    const QPainterPath face = surfacePath(full, style);
    painter.fillPath(face, style.color);
    // Saved so that neither the clip nor what paintContent changes on the painter carries over to
    // the focus ring.
    painter.save();
    painter.setClipPath(face, Qt::IntersectClip);
    paintContent(painter, full);
    painter.restore();
    if (showsFocusRing()) {
        QPen pen(theme().accentColor, 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 keeps the ring inside the widget: a pen 1.5 wide spreads 0.75 to each
        // side of the path.
        painter.drawPath(surfacePath(full.adjusted(1, 1, -1, -1), style));
    }
}

} // namespace kit
