#pragma once
// Progress-to-geometry functions for the shell's animations; t runs from 0 to 1.
#include <algorithm>
#include <cmath>

namespace core {

inline constexpr int kPushDurationMs = 300;
inline constexpr int kPressDepthMs = 100;
inline constexpr int kPressScaleMs = 150;
inline constexpr int kPressMinimumMs = 100;
inline constexpr double kPressedScale = 0.98;
inline constexpr int kTitledBarShownMs = 3000;
inline constexpr int kTitledBarSlideMs = 1000;
inline constexpr int kPlainBarShownMs = 4000;

[[nodiscard]] constexpr double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
[[nodiscard]] constexpr double easeOutQuad(double t) { t = clamp01(t); return 1.0 - (1.0 - t) * (1.0 - t); }
[[nodiscard]] inline double easeOutCirc(double t) { t = clamp01(t); return std::sqrt(1.0 - (t - 1.0) * (t - 1.0)); }

// The incoming screen slides in from the right over the one below it.
[[nodiscard]] inline double pushedScreenX(double t, double width) { return width * (1.0 - easeOutQuad(t)); }

// A pressed button sinks linearly: depth to 0 over 100 ms, size to 0.98 over 150 ms; it rises
// the same way. Each phase starts from wherever the last one left the button.
struct PressFrame {
    double depthFactor; // multiplies the button's own depth
    double scale;
};
[[nodiscard]] constexpr PressFrame pressFrameFrom(PressFrame start, double elapsedMs, bool sinking)
{
    const double d = clamp01(elapsedMs / kPressDepthMs);
    const double s = clamp01(elapsedMs / kPressScaleMs);
    const PressFrame target = sinking ? PressFrame{0.0, kPressedScale} : PressFrame{1.0, 1.0};
    return {start.depthFactor + (target.depthFactor - start.depthFactor) * d, start.scale + (target.scale - start.scale) * s};
}
// From rest when pressing, from fully sunk when rising.
[[nodiscard]] constexpr PressFrame pressFrame(double elapsedMs, bool pressing)
{
    return pressFrameFrom(pressing ? PressFrame{1.0, 1.0} : PressFrame{0.0, kPressedScale}, elapsedMs, pressing);
}

// A button under the pointer lifts by one depth unit over 120 ms and settles back the same
// way, from wherever it was; `lift` runs from 0 (at rest) to 1 (lifted).
inline constexpr int kHoverLiftMs = 120;
inline constexpr double kHoverLiftDepth = 1;
[[nodiscard]] constexpr double hoverLiftFrom(double start, double elapsedMs, bool hovered)
{
    const double target = hovered ? 1.0 : 0.0;
    return start + (target - start) * clamp01(elapsedMs / kHoverLiftMs);
}
// The factor on a surface's own depth, for its press factor and its lift.
[[nodiscard]] constexpr double liftedDepthFactor(double pressFactor, double lift, double depth)
{
    return depth > 0 ? pressFactor * (depth + lift * kHoverLiftDepth) / depth : pressFactor;
}

// How far the titled bar has risen from below the window's bottom edge (0 hidden, 1 in place).
[[nodiscard]] inline double titledBarVisibility(double t) { return easeOutCirc(t); }

// A titled bar's life on one timeline: it rises, stays, then sinks again the way it rose.
// Closing it early skips to the start of its sinking (kTitledBarExitStartMs).
enum class TitledBarPhase { Entering, Showing, Exiting, Gone };
inline constexpr int kTitledBarExitStartMs = kTitledBarSlideMs + kTitledBarShownMs;
inline constexpr int kTitledBarLifeMs = kTitledBarExitStartMs + kTitledBarSlideMs;
struct TitledBarFrame {
    TitledBarPhase phase;
    double visibility;
};
[[nodiscard]] inline TitledBarFrame titledBarFrame(double elapsedMs)
{
    if (elapsedMs < kTitledBarSlideMs)
        return {TitledBarPhase::Entering, titledBarVisibility(elapsedMs / kTitledBarSlideMs)};
    if (elapsedMs < kTitledBarExitStartMs)
        return {TitledBarPhase::Showing, 1.0};
    if (elapsedMs < kTitledBarLifeMs)
        return {TitledBarPhase::Exiting, 1.0 - titledBarVisibility((elapsedMs - kTitledBarExitStartMs) / kTitledBarSlideMs)};
    return {TitledBarPhase::Gone, 0.0};
}

} // namespace core
