#pragma once
// Soft-shadow surfaces. A surface paints only its own face; its parent paints the
// shadows of all its soft children first, so widget geometry is exactly the face
// and layouts keep their stated gaps.
#include "kit/soft_style.h"

#include <QWidget>

namespace kit {

// Anything whose shadows its parent should paint.
class SoftShadowSource
{
public:
    virtual ~SoftShadowSource() = default;
    [[nodiscard]] virtual ResolvedStyle resolvedSoftStyle() const = 0;
    // 1 at rest, towards 0 while pressed.
    [[nodiscard]] virtual double depthFactor() const { return 1.0; }
    [[nodiscard]] virtual double pressScale() const { return 1.0; }
};

// Paints the shadows of `parent`'s visible soft children; safe to call from any paint of `parent`.
void paintChildShadows(QWidget *parent, QPainter &painter);
// Makes `parent` paint its soft children's shadows before its own paint event.
void ensureShadowCaster(QWidget *parent);
// The face rectangle of a soft child in its parent's coordinates, after the press scale.
[[nodiscard]] QRectF softFaceRect(const QWidget *child, const SoftShadowSource *source);
// Repaints the parent around `child` so a changed shadow is redrawn.
void updateShadowArea(QWidget *child, const SoftShadowSource *source);

class SoftSurface : public QWidget, public SoftShadowSource
{
    Q_OBJECT
public:
    explicit SoftSurface(const SoftStyle &style = {}, QWidget *parent = nullptr);

    void setSoftStyle(const SoftStyle &style);
    [[nodiscard]] const SoftStyle &softStyle() const { return m_style; }
    [[nodiscard]] ResolvedStyle resolvedSoftStyle() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    SoftStyle m_style;
};

} // namespace kit
