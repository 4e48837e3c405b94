#pragma once
// Geometry of the home catalogue grid for a given available width.
// Pure arithmetic so the screen only places cards where these functions say.
#include <algorithm>
#include <cmath>

namespace core {

inline constexpr double kGridCardNominalWidth = 220.0;
inline constexpr double kGridSpacing = 16.0;
inline constexpr double kGridInset = 8.0;
inline constexpr double kCardAspect = 1.2; // width / height
inline constexpr int kGridMaxColumns = 99;

struct CardRect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct HomeGridLayout {
    int columns = 1;
    double areaLeft = 0;   // grid area's left edge inside the available width
    double areaWidth = 0;
    double cardWidth = 0;
    double cardHeight = 0;

    // Card `index` in grid-area coordinates (row by row, left to right).
    [[nodiscard]] CardRect card(int index) const
    {
        const int row = index / columns;
        const int col = index % columns;
        return {kGridInset + col * (cardWidth + kGridSpacing), kGridInset + row * (cardHeight + kGridSpacing),
                cardWidth, cardHeight};
    }

    [[nodiscard]] double contentHeight(int cardCount) const
    {
        const int rows = cardCount <= 0 ? 0 : (cardCount + columns - 1) / columns;
        if (rows == 0)
            return 2 * kGridInset;
        return 2 * kGridInset + rows * cardHeight + (rows - 1) * kGridSpacing;
    }
};

[[nodiscard]] constexpr int gridColumns(double available)
{
    const double n = (available + kGridSpacing) / (kGridCardNominalWidth + kGridSpacing);
    return std::clamp(n < 1 ? 1 : static_cast<int>(n), 1, kGridMaxColumns);
}

[[nodiscard]] inline HomeGridLayout homeGrid(double available)
{
    HomeGridLayout g;
    available = std::max(0.0, available);
    g.columns = gridColumns(available);
    const double natural = g.columns * kGridCardNominalWidth + (g.columns - 1) * kGridSpacing;
    g.areaWidth = std::min(natural, available);
    g.areaLeft = (available - g.areaWidth) / 2.0;
    const double inner = g.areaWidth - 2 * kGridInset - (g.columns - 1) * kGridSpacing;
    g.cardWidth = std::max(0.0, inner / g.columns);
    g.cardHeight = g.cardWidth / kCardAspect;
    return g;
}

// The name on a card is sized by the card, within readable bounds.
[[nodiscard]] constexpr double cardLabelPixelSize(double cardHeight)
{
    return std::clamp(cardHeight * 0.08, 12.0, 18.0);
}

static_assert(gridColumns(1264) == 5);
static_assert(gridColumns(455) == 1);
static_assert(gridColumns(456) == 2);

} // namespace core
