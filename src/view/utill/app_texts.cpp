/*
 * Builds a new text style on each call, all in the handwriting family and with sizes taken from
 * kit::units at the time of the call, so a style that a caller stores keeps the size it was built
 * with.
 */
#include "view/utill/app_texts.h"

#include "kit/scaling.h"
#include "kit/soft_theme.h"

kit::TextStyle AppTextStyles::kCaveatBrushTextStyle()
{
    return {.family = kit::kHandwritingFamily, .weight = 500, .pixelSize = kit::units(12), .color = std::nullopt};
}

kit::TextStyle AppTextStyles::headerTitle(std::optional<QColor> color)
{
    return {.family = kit::kHandwritingFamily, .weight = 500, .pixelSize = kit::units(10), .color = color};
}

kit::TextStyle AppTextStyles::fileNameLine()
{
    return {.family = kit::kHandwritingFamily, .weight = 400, .pixelSize = kit::units(6),
            .color = QColor::fromRgba(kit::colors::kGrey400)};
}

kit::TextStyle AppTextStyles::buttonLabel()
{
    return {.family = kit::kHandwritingFamily, .weight = 500, .pixelSize = kit::units(6),
            .color = QColor::fromRgba(kit::colors::kBlack)};
}
