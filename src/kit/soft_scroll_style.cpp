/*
 * Replaces the geometry, hit testing and painting of scroll bars and passes other controls on to
 * the wrapped style. thumbRect() works out the thumb from the bar's range, page step and position;
 * subControlRect() and the painting both use it, and hit testing goes through subControlRect(), so
 * what is drawn and what reacts to the mouse stay together. Sizes and colours are read from the
 * theme at each call.
 */
#include "kit/soft_scroll_style.h"

#include "kit/theme_host.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

namespace kit {
namespace {

constexpr int kMinThumbLength = 24;

// The thumb takes the share of the bar that one page takes of the whole content. For a bar of 400,
// values 0 to 600 and a page of 200 it is 400 * 200 / 800 = 100 long, which leaves 300 to travel,
// so position 300 puts it at 150. With an empty range it fills the bar.
QRect thumbRect(const QStyleOptionSlider &bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // 64 bits, because both the difference of two ints and the product of length and page step can
    // exceed an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int thumb = length;
    if (range > 0)
        thumb = int(std::clamp<qint64>(qint64(length) * bar.pageStep / (range + bar.pageStep), kMinThumbLength, length));
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition, length - thumb,
                                                      bar.upsideDown);
    return horizontal ? QRect(bar.rect.left() + start, bar.rect.top(), thumb, bar.rect.height())
                      : QRect(bar.rect.left(), bar.rect.top() + start, bar.rect.width(), thumb);
}

} // namespace

// The proxy owns its base style, so it is given an instance of its own, made by name, and not the
// object that the application holds and lets go in setStyle().
SoftScrollStyle::SoftScrollStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void SoftScrollStyle::install()
{
    // A second call must not wrap the style in itself again or connect the repaint twice.
    if (qobject_cast<SoftScrollStyle *>(QApplication::style()))
        return;
    QApplication::setStyle(new SoftScrollStyle);
    // Theme colours are read while drawing, so a repaint is enough. With qApp as the context the
    // connection ends with the application.
    QObject::connect(&ThemeHost::instance(), &ThemeHost::themeChanged, qApp, [] {
        for (QWidget *widget : QApplication::allWidgets())
            if (qobject_cast<QScrollBar *>(widget))
                widget->update();
    });
}

int SoftScrollStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return theme().scrollBarExtent;
    case PM_ScrollBarSliderMin:
        // The same limit as in thumbRect(), so that code asking for the metric agrees with the
        // thumb drawn.
        return kMinThumbLength;
    case PM_ScrollView_ScrollBarSpacing:
    // No spacing and no overlap: the bar sits right beside the viewport and covers none of it.
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int SoftScrollStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                               QStyleHintReturn *returnData) const
{
    switch (hint) {
    // Keeps the bars permanently visible even where the wrapped style has bars that fade out, as
    // on macOS.
    case SH_ScrollBar_Transient:
    case SH_ScrollBar_ContextMenu:
        return 0;
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return 1; // without arrow buttons, a click in the track goes straight there
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// Splits the groove into page, thumb and page without gap or overlap. QRect's right and bottom
// edges are inclusive, hence the - 1 and + 1: a thumb from 150 to 249 in a bar from 0 to 399
// leaves 0 to 149 and 250 to 399. With the thumb at the very start the first page is empty and
// contains no point.
QRect SoftScrollStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                                      const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    const QRect thumb = thumbRect(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (sub) {
    case SC_ScrollBarGroove:
        return bar->rect;
    case SC_ScrollBarSlider:
        return thumb;
    case SC_ScrollBarSubPage:
        return horizontal ? QRect(bar->rect.topLeft(), QPoint(thumb.left() - 1, bar->rect.bottom()))
                          : QRect(bar->rect.topLeft(), QPoint(bar->rect.right(), thumb.top() - 1));
    case SC_ScrollBarAddPage:
        return horizontal ? QRect(QPoint(thumb.right() + 1, bar->rect.top()), bar->rect.bottomRight())
                          : QRect(QPoint(bar->rect.left(), thumb.bottom() + 1), bar->rect.bottomRight());
    default: // no arrow buttons, no first/last buttons
        return {};
    }
}

// Tests the zones of subControlRect() in place of the wrapped style's, which may reserve room for
// arrow buttons. The groove is not tested, since it spans the other three.
QStyle::SubControl SoftScrollStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                          const QPoint &pos, const QWidget *widget) const
{
    if (control != CC_ScrollBar)
        return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
    for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
        if (subControlRect(control, option, sub, widget).contains(pos))
            return sub;
    return SC_None;
}

void SoftScrollStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                         const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const SoftTheme &t = theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // No track of its own: the bar shows whatever surface it sits on, and only the thumb.
    if (bar->maximum > bar->minimum) {
        const bool horizontal = bar->orientation == Qt::Horizontal;
        // The part of the bar's thickness that the pill leaves free, half on each side: 8 - 6 = 2
        // with the default theme, so 1 each. Only the painted pill shrinks; the area that can be
        // grabbed keeps the full thickness and length.
        const qreal inset = (horizontal ? bar->rect.height() : bar->rect.width()) - t.scrollThumbWidth;
        QRectF pill = QRectF(thumbRect(*bar));
        pill = horizontal ? pill.adjusted(2, inset / 2, -2, -inset / 2) : pill.adjusted(inset / 2, 2, -inset / 2, -2);
        // Both conditions are needed: the state flags cover the bar as a whole, so without the
        // sub-control test a pointer over the track would light up the thumb.
        const bool active = (bar->activeSubControls & SC_ScrollBarSlider) &&
                            (bar->state & (State_Sunken | State_MouseOver));
        // Half the shorter side makes the ends full half circles.
        const qreal radius = std::min(pill.width(), pill.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(active ? t.scrollThumbActive : t.scrollThumb);
        painter->drawRoundedRect(pill, radius, radius);
    }
    painter->restore();
}

} // namespace kit
