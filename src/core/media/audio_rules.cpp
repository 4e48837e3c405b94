/*
 * Turns playback times and rates into texts and seek targets, and computes the moving bars of the
 * display. For the bars, waveValue gives the animation value, barTargets makes a look per bar from
 * it, BarGlide smooths the change between looks, and placeBars turns looks into positions. Only
 * BarGlide keeps state; its retarget and at must be given times from the same clock, and retarget
 * comes first, as until then at yields bars of zero size.
 */
#include "core/media/audio_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace core::audio {
namespace {

std::string twoDigits(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

double lerp(double a, double b, double t) { return a + (b - a) * t; }

} // namespace

std::string formatDuration(Micros d)
{
    // The cast drops the fraction, so 59.9 s reads 00:59.
    const std::int64_t total = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(d).count());
    const std::int64_t hours = total / 3600;
    const std::string minutesSeconds = twoDigits(total / 60 % 60) + ":" + twoDigits(total % 60);
    return hours == 0 ? minutesSeconds : std::to_string(hours) + ":" + minutesSeconds;
}

double progress(Micros position, Micros duration)
{
    // Integer division turns a duration below 1 ms into 0, which the check below keeps from
    // becoming a divisor.
    const std::int64_t d = duration.count() / 1000;
    const std::int64_t p = position.count() / 1000;
    if (d == 0)
        return 0.0;
    return std::clamp(double(p) / double(d), 0.0, 1.0);
}

Micros seekRelativeTarget(Micros position, Micros duration, int seconds)
{
    const Micros target = position + std::chrono::seconds(seconds);
    if (target < Micros::zero())
        return Micros::zero();
    // An unknown length (zero) sets no upper bound.
    return duration > Micros::zero() && target > duration ? duration : target;
}

Micros seekToTarget(Micros duration, double fraction)
{
    // The fraction is not clamped here; the target lies within the duration only for 0..1.
    return Micros(std::llround(double(duration.count()) * fraction));
}

std::string rateText(double rate)
{
    if (rate == 1.0)
        return "1x";
    char buffer[32];
    // to_chars writes no terminating zero, so the text is built from the range up to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rate, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr) + "x";
}

double nextRate(double rate, std::span<const double> rates)
{
    if (rates.empty())
        return rate;
    const auto it = std::find(rates.begin(), rates.end(), rate);
    if (it == rates.end() || std::next(it) == rates.end())
        return rates.front();
    return *std::next(it);
}

double barTargetHeight(int i, double v, double amplitude, double displayHeight)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    // The 28 bars span one full sine period, and v from 0 to 1 shifts it by one more. At i = 7, v
    // = 0 the wave is 1; with amplitude 0.35 and a display height of 220 the bar is 36 + 0.35 *
    // (158.4 - 36) = 78.84 high.
    const double wave = 0.5 * std::sin(twoPi * i / kBarCount + twoPi * v) + 0.5;
    return kMinBarHeight + wave * amplitude * (maxBarHeight(displayHeight) - kMinBarHeight);
}

double waveValue(double elapsedMs)
{
    const double cycle = 2 * kWaveHalfCycleMs;
    const double phase = std::fmod(std::max(0.0, elapsedMs), cycle);
    // The second half runs backwards: 1350 ms gives (1800 - 1350) / 900 = 0.5.
    return phase <= kWaveHalfCycleMs ? phase / kWaveHalfCycleMs : (cycle - phase) / kWaveHalfCycleMs;
}

BarLook lerp(const BarLook &from, const BarLook &to, double t)
{
    if (t >= 1)
        return to; // exactly, so that a finished glide rests on its target
    t = std::max(t, 0.0);
    return {lerp(from.width, to.width, t), lerp(from.height, to.height, t),
            {lerp(from.color.a, to.color.a, t), lerp(from.color.r, to.color.r, t), lerp(from.color.g, to.color.g, t),
             lerp(from.color.b, to.color.b, t)},
            lerp(from.shadowAlpha, to.shadowAlpha, t)};
}

BarLooks barTargets(double displayWidth, double displayHeight, double v, bool playing, std::uint32_t playingColor,
                    std::uint32_t idleColor)
{
    const double width = barWidth(displayWidth);
    const double amplitude = waveAmplitude(v, playing);
    // Despite its name, fromRgba takes alpha from the top byte, so both colours are 0xAARRGGBB.
    const Argb color = Argb::fromRgba(playing ? playingColor : idleColor);
    const double shadow = playing ? kPlayingShadowAlpha : kIdleShadowAlpha;
    BarLooks looks;
    for (int i = 0; i < kBarCount; ++i)
        looks[size_t(i)] = {width, barTargetHeight(i, v, amplitude, displayHeight), color, shadow};
    return looks;
}

BarShapes placeBars(const BarLooks &looks, double displayWidth, double displayHeight)
{
    double rowWidth = 0;
    for (const BarLook &look : looks)
        rowWidth += look.width + 2 * kBarSideSpace;
    // At a display width of 600, bars 12 wide make a row of 28 * 16 = 448, so it starts at 76 and
    // the first bar at 78.
    double x = std::max(0.0, displayWidth - rowWidth) / 2;
    BarShapes shapes;
    for (size_t i = 0; i < looks.size(); ++i) {
        const BarLook &look = looks[i];
        shapes[i] = {x + kBarSideSpace, displayHeight - look.height, look.width, look.height, look.color, look.shadowAlpha};
        x += look.width + 2 * kBarSideSpace;
    }
    return shapes;
}

BarLook BarGlide::lookAt(const Bar &bar, double nowMs) { return lerp(bar.from, bar.to, (nowMs - bar.startMs) / kGlideMs); }

void BarGlide::retarget(const BarLooks &targets, double nowMs)
{
    for (size_t i = 0; i < targets.size(); ++i) {
        Bar &bar = m_bars[i];
        if (!m_started) {
            // Equal ends make the first look stand still instead of growing from zero size.
            bar = {targets[i], targets[i], nowMs};
            continue;
        }
        if (targets[i] == bar.to)
            continue; // the same target keeps its running glide
        // The right side is evaluated before the assignment, so lookAt still sees the old glide.
        // Halfway from height 40 to 100, the new glide starts at 70.
        bar = {lookAt(bar, nowMs), targets[i], nowMs};
    }
    // Set after the loop, because every bar of the first call must take the branch above.
    m_started = true;
}

BarLooks BarGlide::at(double nowMs) const
{
    BarLooks looks;
    for (size_t i = 0; i < looks.size(); ++i)
        looks[i] = lookAt(m_bars[i], nowMs);
    return looks;
}

} // namespace core::audio
