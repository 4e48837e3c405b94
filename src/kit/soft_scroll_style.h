#pragma once
// The application's one scroll bar: a thin track in the theme's colours with a pill-shaped
// thumb and no arrow buttons. Installed as the application style, it wraps the platform's
// style and changes only scroll bars, so every scrolling area, present or later, gets it.
#include <QProxyStyle>

namespace kit {

class SoftScrollStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Wraps a fresh instance of the style the application uses now.
    SoftScrollStyle();

    // Installs the style on the application once; repaints the scroll bars when the theme changes.
    static void install();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr, const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

} // namespace kit
