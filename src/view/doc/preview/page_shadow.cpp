/*
 * Paints a sheet's shadow by stretching a small blurred square, so a repaint normally runs no
 * blur. paint() turns the sheet into the shadow's shape, adds room for the blur and has the patch
 * drawn over it. ninePatch() takes the patch from QPixmapCache and blurs it again if it was
 * evicted.
 */
#include "view/doc/preview/page_shadow.h"

#include "kit/shadow_painter.h"
#include "kit/soft_theme.h"

#include <QPainter>
#include <QPixmapCache>
#include <cmath>

namespace {
constexpr double kBlur = 4;
constexpr double kSpread = 2;
constexpr QPointF kOffset{2, 2};
constexpr int kReach = int(2 * kBlur); // how far the blur spreads beyond the shape
// Two corners of 16 and a middle of 2 to stretch: 34.
constexpr int kSide = 4 * kReach + 2;  // logical side of the nine-patch
constexpr int kCorner = 2 * kReach;    // unstretched part of each edge
} // namespace

QPixmap PageShadow::ninePatch(qreal devicePixelRatio)
{
    const qreal dpr = kit::ShadowPainter::blurRatio(devicePixelRatio);
    const QString key = QStringLiteral("page-shadow:%1").arg(dpr);
    QPixmap patch;
    if (QPixmapCache::find(key, &patch))
        return patch;
    const int side = kSide;
    QImage shape(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(dpr);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.fillRect(QRectF(kReach, kReach, side - 2 * kReach, side - 2 * kReach), QColor::fromRgba(kit::colors::kBlack54));
    p.end();
    patch = QPixmap::fromImage(kit::ShadowPainter::blurred(shape, kBlur));
    QPixmapCache::insert(key, patch);
    return patch;
}

void PageShadow::paint(QPainter &painter, const QRectF &sheet)
{
    const QRectF shape = sheet.translated(kOffset).adjusted(-kSpread, -kSpread, kSpread, kSpread);
    const QRectF target = shape.adjusted(-kReach, -kReach, kReach, kReach).toAlignedRect();
    // The two corners alone take 32, so a smaller target leaves no middle to stretch and gets a
    // plain unblurred rectangle. A sheet 10 wide gives a shape of 14 and a target of 30, which
    // ends here.
    if (target.width() <= 2 * kCorner || target.height() <= 2 * kCorner) {
        painter.fillRect(shape, QColor::fromRgba(kit::colors::kBlack54));
        return;
    }
    kit::ShadowPainter::drawNinePatch(painter, target, ninePatch(kit::ShadowPainter::devicePixelRatioOf(painter)),
                                      kSide, kCorner);
}
