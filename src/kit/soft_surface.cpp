#include "kit/soft_surface.h"

#include "kit/shadow_painter.h"
#include "kit/theme_host.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace kit {
namespace {

class ShadowCaster : public QObject
{
public:
    explicit ShadowCaster(QWidget *parent) : QObject(parent) { setObjectName(kName); }
    static constexpr const char *kName = "kit-shadow-caster";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            auto *widget = static_cast<QWidget *>(watched);
            QPainter painter(widget);
            painter.setClipRegion(static_cast<QPaintEvent *>(event)->region());
            paintChildShadows(widget, painter);
        }
        return false;
    }
};

} // namespace

QRectF softFaceRect(const QWidget *child, const SoftShadowSource *source)
{
    const QRectF rect = QRectF(child->geometry());
    const double scale = source->pressScale();
    if (scale == 1.0)
        return rect;
    const QSizeF size = rect.size() * scale;
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintChildShadows(QWidget *parent, QPainter &painter)
{
    const SoftTheme &t = theme();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || !child->isVisible())
            continue;
        auto *source = dynamic_cast<SoftShadowSource *>(child);
        if (!source)
            continue;
        ShadowPainter::paintShadows(painter, softFaceRect(child, source), source->resolvedSoftStyle(), t,
                                    source->depthFactor());
    }
    painter.restore();
}

void ensureShadowCaster(QWidget *parent)
{
    if (!parent || dynamic_cast<SoftShadowSource *>(parent) || parent->findChild<QObject *>(ShadowCaster::kName, Qt::FindDirectChildrenOnly))
        return;
    parent->installEventFilter(new ShadowCaster(parent));
}

void updateShadowArea(QWidget *child, const SoftShadowSource *source)
{
    QWidget *parent = child->parentWidget();
    if (!parent)
        return;
    const qreal reach = ShadowPainter::reach(source->resolvedSoftStyle().depth);
    parent->update(QRectF(child->geometry()).adjusted(-reach, -reach, reach, reach).toAlignedRect());
}

SoftSurface::SoftSurface(const SoftStyle &style, QWidget *parent) : QWidget(parent), m_style(style)
{
    ensureShadowCaster(parent);
    connect(&ThemeHost::instance(), &ThemeHost::themeChanged, this, qOverload<>(&QWidget::update));
}

void SoftSurface::setSoftStyle(const SoftStyle &style)
{
    m_style = style;
    update();
    updateShadowArea(this, this);
}

ResolvedStyle SoftSurface::resolvedSoftStyle() const { return resolve(m_style, theme()); }

bool SoftSurface::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange)
        ensureShadowCaster(parentWidget());
    return QWidget::event(event);
}

void SoftSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ResolvedStyle style = resolvedSoftStyle();
    const QRectF face = QRectF(rect());
    painter.fillPath(surfacePath(face, style), style.color);
    ShadowPainter::paintSunken(painter, face, style, theme());
    paintChildShadows(this, painter);
}

} // namespace kit
