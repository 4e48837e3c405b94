#include "view/doc/table/table_fonts.h"

#include "kit/text_style.h"

#include <QFontMetricsF>

namespace table_style {

namespace {
// Characters stand side by side unless their script needs shaping, so that a text is as wide as
// its characters' advances: what lets columns be measured without laying out every cell.
QFont tableFont(int weight)
{
    QFont font = kit::TextStyle{.weight = weight, .pixelSize = kTextPixels}.font();
    font.setKerning(false);
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}
} // namespace

QFont headingFont() { return tableFont(700); }
QFont cellFont() { return tableFont(400); }
QFont numberFont() { return tableFont(600); }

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
