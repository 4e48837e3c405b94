#pragma once
// Soft-shadow surfaces. A surface paints only its own face; its shadow host (see
// shadow_host.h) paints the shadows first, so widget geometry is exactly the face and
// layouts keep their stated gaps.
#include "kit/soft_style.h"

#include <QWidget>

namespace kit {

// Anything whose shadows its host should paint.
class SoftShadowSource
{
public:
    virtual ~SoftShadowSource() = default;
    [[nodiscard]] virtual ResolvedStyle resolvedSoftStyle() const = 0;
    // 1 at rest, towards 0 while pressed.
    [[nodiscard]] virtual double depthFactor() const { return 1.0; }
    [[nodiscard]] virtual double pressScale() const { return 1.0; }
};

// Paints the shadows of the soft surfaces that `host` hosts; safe to call from any paint of `host`.
void paintChildShadows(QWidget *host, QPainter &painter);
// Starts tracking the soft children of `parent` (soft widgets made outside the kit call this).
void ensureShadowCaster(QWidget *parent);
// The face rectangle of a soft child in its parent's coordinates, after the press scale.
[[nodiscard]] QRectF softFaceRect(const QWidget *child, const SoftShadowSource *source);
// Repaints the old and the new shadow area of `child`, e.g. while its depth animates.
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

private:
    SoftStyle m_style;
};

} // namespace kit
