#pragma once
// The drop shadow under a PDF page sheet: black at 54 %, offset 2 right and 2 down, blur
// radius 4, spread 2. Blurred once per whole device pixel ratio into a nine-patch; painting only
// stretches it.
#include <QPixmap>
#include <QRectF>

class QPainter;

class PageShadow
{
public:
    static void paint(QPainter &painter, const QRectF &sheet);

private:
    // Blurred once per whole device pixel ratio (ShadowPainter::blurRatio).
    [[nodiscard]] static QPixmap ninePatch(qreal devicePixelRatio);
};
