/*
 * Holds the two variants of the theme as constants that are built on first use and then shared by
 * reference until the program ends. Colours are written as 0xAARRGGBB, and fromRgba() keeps the
 * alpha. Fields not named here, such as intensity, corner radius and the scroll bar's sizes, take
 * the defaults of the struct, so changing a default there changes both variants.
 */
#include "kit/soft_theme.h"

namespace kit {

const SoftTheme &SoftTheme::light()
{
    // Designated initialisers must follow the order in which the struct declares its fields. A
    // colour without an entry would be an invalid QColor, as the struct gives colours no default.
    // The depth of 6 makes shadowReach() 3.6 + 12 = 15.6, rounded up to 16.
    static const SoftTheme theme{
        .baseColor = QColor::fromRgba(0xFFEEEEEE),
        .accentColor = QColor::fromRgba(0xFF2196F3),
        .variantColor = QColor::fromRgba(0xFF00BCD4),
        .disabledColor = QColor::fromRgba(0xFF9E9E9E),
        .lightShadow = QColor::fromRgba(0xFFFFFFFF),
        .darkShadow = QColor::fromRgba(0x8A000000),
        .sunkenLightShadow = QColor::fromRgba(0x99FFFFFF),
        .sunkenDarkShadow = QColor::fromRgba(0x73000000),
        .borderColor = QColor::fromRgba(0x33000000),
        .borderWidth = 0.3,
        .defaultTextColor = QColor::fromRgba(0xFF000000),
        .depth = 6,
        .ink = QColor::fromRgba(0xFF000000),
        .linkColor = QColor::fromRgba(0xFF1565C0),
        .scrollThumb = QColor::fromRgba(0x4D000000),
        .scrollThumbActive = QColor::fromRgba(0x80000000),
        .findMatch = QColor::fromRgba(0x66FFEB3B),        // translucent yellow
        .findCurrentMatch = QColor::fromRgba(0x99FF9800), // stronger orange
        .selectionVeil = QColor::fromRgba(0x382196F3),
        .faintInk = QColor::fromRgba(0x59000000),
        .trackRest = QColor::fromRgba(0xFFE0E0E0),
        .inverseInk = QColor::fromRgba(0xFFFFFFFF),
    };
    return theme;
}

const SoftTheme &SoftTheme::dark()
{
    // Here minTextAlpha takes effect: readableText() of black at alpha 0x73 first becomes white at
    // 0x73 and is then raised to 0x8A. inverseInk repeats baseColor, so the two must change
    // together. The depth of 4 gives a shadow reach of 2.4 + 8 = 10.4, rounded up to 11.
    static const SoftTheme theme{
        .baseColor = QColor::fromRgba(0xFF2D2F2F),
        .accentColor = QColor::fromRgba(0xFF2196F3),
        .variantColor = QColor::fromRgba(0xFF607D8B),
        .disabledColor = QColor::fromRgba(0xB3FFFFFF),
        .lightShadow = QColor::fromRgba(0xFFFFFFFF),
        .darkShadow = QColor::fromRgba(0x8A000000),
        .sunkenLightShadow = QColor::fromRgba(0x99FFFFFF),
        .sunkenDarkShadow = QColor::fromRgba(0x73000000),
        .borderColor = QColor::fromRgba(0x33FFFFFF),
        .borderWidth = 0.3,
        .defaultTextColor = QColor::fromRgba(0xB3FFFFFF),
        .depth = 4,
        .ink = QColor::fromRgba(0xFFFFFFFF),
        .minTextAlpha = 0x8A, // white at 54 %, as the body texts
        .linkColor = QColor::fromRgba(0xFF90CAF9),
        .scrollThumb = QColor::fromRgba(0x4DFFFFFF),
        .scrollThumbActive = QColor::fromRgba(0x80FFFFFF),
        .findMatch = QColor::fromRgba(0x8C8D6E00),        // dim gold
        .findCurrentMatch = QColor::fromRgba(0x99E65100), // deep orange
        .selectionVeil = QColor::fromRgba(0x382196F3),    // the table stays white in both
        .faintInk = QColor::fromRgba(0x66FFFFFF),
        .trackRest = QColor::fromRgba(0x4DFFFFFF),
        .inverseInk = QColor::fromRgba(0xFF2D2F2F),
    };
    return theme;
}

} // namespace kit
