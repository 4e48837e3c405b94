#include "view/doc/table/table_fonts.h"

#include "kit/text_style.h"

#include <QFontMetricsF>

namespace table_style {

QFont headingFont() { return kit::TextStyle{.weight = 700, .pixelSize = kTextPixels}.font(); }
QFont cellFont() { return kit::TextStyle{.weight = 400, .pixelSize = kTextPixels}.font(); }
QFont numberFont() { return kit::TextStyle{.weight = 600, .pixelSize = kTextPixels}.font(); }

QString oneLine(std::string_view utf8)
{
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (core::needsOneLineForm(utf8)) {
        for (QChar &c : text)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
                c = QLatin1Char(' ');
    }
    return text;
}

core::TextAdvances advancesFor(const QFont &font)
{
    core::TextAdvances advances;
    const QFontMetricsF metrics(font);
    const float space = float(metrics.horizontalAdvance(QLatin1Char(' ')));
    for (int c = 0; c < 128; ++c)
        advances.ascii[size_t(c)] = c < 32 || c == 127 ? space : float(metrics.horizontalAdvance(QLatin1Char(char(c))));
    // Font engines are cached per thread, so each worker measures with its own metrics.
    advances.other = [font](std::string_view utf8) {
        thread_local QFont cachedFont;
        thread_local std::optional<QFontMetricsF> cachedMetrics;
        if (!cachedMetrics || cachedFont != font) {
            cachedFont = font;
            cachedMetrics.emplace(font);
        }
        return cachedMetrics->horizontalAdvance(oneLine(utf8));
    };
    return advances;
}

} // namespace table_style
