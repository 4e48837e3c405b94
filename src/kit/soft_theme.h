#pragma once
// The soft-shadow theme: every value the kit draws with, in a light and a dark variant.
#include <QColor>
#include <QtGlobal>

namespace kit {

enum class LightSource { TopLeft };

struct SoftTheme {
    QColor baseColor;
    QColor accentColor;
    QColor variantColor;
    QColor disabledColor;
    QColor lightShadow;
    QColor darkShadow;
    QColor sunkenLightShadow;
    QColor sunkenDarkShadow;
    QColor borderColor;
    qreal borderWidth = 0.3;
    QColor defaultTextColor;
    double depth = 6;
    double intensity = 0.7;
    double surfaceIntensity = 0.25;
    LightSource lightSource = LightSource::TopLeft;
    bool disableDepth = false;
    qreal cornerRadius = 8;
    // Ink of texts and icons drawn straight on the base colour: black on the light variant,
    // white on the dark one. `text` turns a black of some emphasis (its alpha) into this ink.
    QColor ink;
    // Texts in the ink are never fainter than this opacity: on the dark variant the least that keeps
    // 4.5:1 against the base with margin; the light variant keeps every emphasis it was given.
    int minTextAlpha = 0;
    // Links in texts on the base colour: a blue that keeps at least 4.5:1 contrast against it.
    QColor linkColor;
    // The one scroll bar of every scrolling area: a thin track with a pill-shaped thumb.
    QColor scrollThumb;
    QColor scrollThumbActive;
    int scrollBarExtent = 8;
    int scrollThumbWidth = 6;
    // Found text, laid behind the ink: every match, and the current one stronger. The ink
    // keeps at least 4.5:1 contrast on either over the base colour.
    QColor findMatch;
    QColor findCurrentMatch;
    // Picked cells of a table: the accent, light enough to read the ink through it.
    QColor selectionVeil;
    // Marks meant to look faint on the base colour (a paused bar display): black at 35 % on the
    // light variant; on the dark one the white that still keeps 3:1 against the base.
    QColor faintInk;
    // The unplayed part of a progress track: grey 300 on the light variant; on the dark one a dim
    // white, so that the played part, in the ink, keeps 3:1 against it.
    QColor trackRest;
    // Texts and icons on a face filled with the ink (a primary control): white on the light
    // variant, the base colour on the dark one, where the face turns light.
    QColor inverseInk;

    [[nodiscard]] QColor text(QRgb lightVariantColor) const
    {
        if (qRed(lightVariantColor) || qGreen(lightVariantColor) || qBlue(lightVariantColor))
            return QColor::fromRgba(lightVariantColor); // a colour chosen for itself stays
        QColor c = ink;
        c.setAlpha(qAlpha(lightVariantColor));
        return c;
    }

    // `text` for a text: its ink never fainter than reads on the base colour.
    [[nodiscard]] QColor readableText(QRgb lightVariantColor) const
    {
        QColor c = text(lightVariantColor);
        if ((lightVariantColor & 0x00FFFFFF) == 0 && c.alpha() < minTextAlpha)
            c.setAlpha(minTextAlpha);
        return c;
    }

    [[nodiscard]] static const SoftTheme &light();
    [[nodiscard]] static const SoftTheme &dark();
};

// Shadow geometry of a surface raised `depth` above its background, in logical pixels.
[[nodiscard]] constexpr double shadowOffset(double depth) { return (depth < 0 ? -depth : depth) * 0.6; }
[[nodiscard]] constexpr double shadowBlur(double depth) { return (depth < 0 ? -depth : depth) * 2.0; }
// How far a raised surface's shadows show beyond its face: the offset and the visible part of
// the blur. Containers keep this much room on every side of the soft surfaces they hold.
[[nodiscard]] constexpr int shadowReach(double depth)
{
    const double reach = shadowOffset(depth) + shadowBlur(depth);
    return int(reach) < reach ? int(reach) + 1 : int(reach);
}
static_assert(shadowReach(6) == 16 && shadowReach(4) == 11 && shadowReach(0) == 0);

// Colours that screens set on purpose, named once.
namespace colors {
inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kBlack54 = 0x8A000000;
inline constexpr QRgb kBlack87 = 0xDD000000;
inline constexpr QRgb kBlack45 = 0x73000000;
inline constexpr QRgb kGrey100 = 0xFFF5F5F5;
inline constexpr QRgb kGrey200 = 0xFFEEEEEE;
inline constexpr QRgb kGrey400 = 0xFFBDBDBD;
inline constexpr QRgb kGrey500 = 0xFF9E9E9E;
inline constexpr QRgb kBlue = 0xFF2196F3;
inline constexpr QRgb kBlueGrey = 0xFF607D8B;
inline constexpr QRgb kRed = 0xFFF44336;
inline constexpr QRgb kRedTint = 0x1AF44336;
inline constexpr QRgb kAudioHeader = 0xFFF4F6F8;
} // namespace colors

} // namespace kit
