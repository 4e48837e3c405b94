#pragma once
// The audio player's rules: duration texts, progress, seek targets, playback rates, and the
// bar display's geometry with its 180 ms glide and 900 ms ping-pong wave. Pure; no throws.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

namespace core::audio {

using Micros = std::chrono::microseconds;

// "MM:SS" below one hour, "H:MM:SS" from one hour on; negative durations read as zero.
[[nodiscard]] std::string formatDuration(Micros d);

// position / duration in whole milliseconds, within 0..1; 0 while the duration is under 1 ms.
[[nodiscard]] double progress(Micros position, Micros duration);
// A known duration that the position has reached.
[[nodiscard]] constexpr bool isFinished(Micros position, Micros duration)
{
    return duration != Micros::zero() && position >= duration;
}

// Where a skip of `seconds` from `position` lands: not below 0, nor past a known duration.
[[nodiscard]] Micros seekRelativeTarget(Micros position, Micros duration, int seconds);
// `fraction` of `duration`, rounded to the nearest microsecond.
[[nodiscard]] Micros seekToTarget(Micros duration, double fraction);

// The rates the speed chip offers, in its order.
inline constexpr std::array<double, 5> kPlaybackRates{0.75, 1.0, 1.25, 1.5, 2.0};
// "1x" for exactly 1.0, otherwise two decimals and "x" ("1.50x"); independent of the locale.
[[nodiscard]] std::string rateText(double rate);
// The entry after `rate` (found by exact equality), wrapping; the first entry when `rate` is not listed.
[[nodiscard]] double nextRate(double rate, std::span<const double> rates = kPlaybackRates);

// --- The bar display ---------------------------------------------------------------------

inline constexpr int kBarCount = 28;
inline constexpr double kBarSideSpace = 2;      // free space on each side of a bar
inline constexpr double kBarWidthReserve = 108; // width the formula leaves out before dividing
inline constexpr double kMinBarWidth = 6;
inline constexpr double kMaxBarWidth = 12;
inline constexpr double kMinBarHeight = 36;
inline constexpr double kMaxBarHeightShare = 0.72;
inline constexpr double kWaveDisplayHeight = 220;
inline constexpr double kIdleAmplitude = 0.35;
inline constexpr double kGlideMs = 180;
inline constexpr double kWaveHalfCycleMs = 900;
inline constexpr double kBarShadowOffsetY = 2;
inline constexpr double kBarShadowBlur = 6;
inline constexpr double kPlayingShadowAlpha = 0.18;
inline constexpr double kIdleShadowAlpha = 0.08;
inline constexpr std::uint32_t kIdleBarColor = 0x59000000; // black at 35 %

[[nodiscard]] constexpr double barWidth(double displayWidth)
{
    const double b = (displayWidth - kBarWidthReserve) / kBarCount;
    return b < kMinBarWidth ? kMinBarWidth : (b > kMaxBarWidth ? kMaxBarWidth : b);
}
[[nodiscard]] constexpr double maxBarHeight(double displayHeight) { return kMaxBarHeightShare * displayHeight; }
// The display is as high as the wave area allows, at most 220.
[[nodiscard]] constexpr double waveDisplayHeight(double areaHeight)
{
    return areaHeight < kWaveDisplayHeight ? (areaHeight < 0 ? 0 : areaHeight) : kWaveDisplayHeight;
}
[[nodiscard]] constexpr double waveAmplitude(double v, bool playing) { return playing ? v : kIdleAmplitude; }
[[nodiscard]] double barTargetHeight(int i, double v, double amplitude, double displayHeight);

// The ping-pong animation value at `elapsedMs`: 0 to 1 in 900 ms, back to 0 in 900 ms, repeating.
[[nodiscard]] double waveValue(double elapsedMs);

// A colour as non-premultiplied channels 0..1, blended channel by channel.
struct Argb {
    double a = 0, r = 0, g = 0, b = 0;
    [[nodiscard]] static constexpr Argb fromRgba(std::uint32_t v)
    {
        return {((v >> 24) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
    }
    friend bool operator==(const Argb &, const Argb &) = default;
};

// What one bar looks like: the values its glide moves between.
struct BarLook {
    double width = 0;
    double height = 0;
    Argb color;
    double shadowAlpha = 0;
    friend bool operator==(const BarLook &, const BarLook &) = default;
};
using BarLooks = std::array<BarLook, kBarCount>;

[[nodiscard]] BarLook lerp(const BarLook &from, const BarLook &to, double t);
// The targets of all bars for animation value `v`; paused bars take `idleColor`.
[[nodiscard]] BarLooks barTargets(double displayWidth, double displayHeight, double v, bool playing,
                                  std::uint32_t playingColor, std::uint32_t idleColor = kIdleBarColor);

// A bar placed in the display: x, y from the display's top left; bars stand on its bottom edge.
struct BarShape {
    double x = 0, y = 0, width = 0, height = 0;
    Argb color;
    double shadowAlpha = 0;
};
using BarShapes = std::array<BarShape, kBarCount>;
// One row, centred when it fits, otherwise starting at the left edge and running past the right.
[[nodiscard]] BarShapes placeBars(const BarLooks &looks, double displayWidth, double displayHeight);

// Each bar glides linearly from where it is to its newest target over 180 ms; a new target
// restarts its glide from the current look. The first targets are taken as they are.
class BarGlide
{
public:
    void retarget(const BarLooks &targets, double nowMs);
    [[nodiscard]] BarLooks at(double nowMs) const;
    [[nodiscard]] bool hasTargets() const { return m_started; }

private:
    struct Bar {
        BarLook from, to;
        double startMs = 0;
    };
    [[nodiscard]] static BarLook lookAt(const Bar &bar, double nowMs);
    std::array<Bar, kBarCount> m_bars{};
    bool m_started = false;
};

} // namespace core::audio
