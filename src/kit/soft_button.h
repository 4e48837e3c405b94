#pragma once
// A soft-shadow button: lifts by one depth unit under the pointer (120 ms), sinks while
// pressed (depth to 0 over 100 ms, size to 0.98 over 150 ms), acts on release over it, and
// rises again no sooner than 100 ms after the press.
// Subclasses paint their content in paintContent; the press scale is already applied.
#include "kit/soft_surface.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>

namespace kit {

class SoftButton : public QAbstractButton, public SoftShadowSource
{
    Q_OBJECT
public:
    explicit SoftButton(const SoftStyle &style = {}, QWidget *parent = nullptr);

    void setSoftStyle(const SoftStyle &style);
    [[nodiscard]] ResolvedStyle resolvedSoftStyle() const override;
    [[nodiscard]] double depthFactor() const override;
    [[nodiscard]] double pressScale() const override { return m_scale; }
    // A button that does nothing does not sink either.
    void setHasAction(bool hasAction) { m_hasAction = hasAction; }
    [[nodiscard]] bool isSunk() const { return m_sinking; }
    // The focus ring shows only while focus came from the keyboard.
    [[nodiscard]] bool showsFocusRing() const;

protected:
    virtual void paintContent(QPainter &painter, const QRectF &face) = 0;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void startLift(bool hovered);
    void startSink();
    void requestRise();
    void tick();

    SoftStyle m_style;
    bool m_hasAction = true;
    bool m_sinking = false;
    bool m_riseRequested = false;
    double m_depthFactor = 1.0;
    double m_scale = 1.0;
    double m_phaseStartDepth = 1.0;
    double m_phaseStartScale = 1.0;
    bool m_hovered = false;
    double m_lift = 0.0; // 0 at rest, 1 lifted
    double m_liftStart = 0.0;
    QElapsedTimer m_liftClock;
    QElapsedTimer m_pressClock;
    QElapsedTimer m_phaseClock;
    QTimer m_frameTimer;
};

} // namespace kit
