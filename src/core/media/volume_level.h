#pragma once
// The media players' sound level: a percentage in steps of ten and a mute switch that keeps
// the level, so that unmuting returns to it. Changing the level unmutes.
#include <algorithm>
#include <string>

namespace core::media {

struct VolumeLevel {
    static constexpr int kStep = 10;
    static constexpr int kMax = 100;

    int percent = kMax;
    bool muted = false;

    [[nodiscard]] constexpr VolumeLevel stepped(int steps) const
    {
        return {std::clamp(percent + steps * kStep, 0, kMax), false};
    }
    [[nodiscard]] constexpr VolumeLevel toggledMute() const { return {percent, !muted}; }
    // What the player is given, 0 to 1 on a perceived (not linear) scale.
    [[nodiscard]] constexpr double heard() const { return muted ? 0.0 : percent / double(kMax); }
    // The brief on-screen level, also what a screen reader reads.
    [[nodiscard]] std::string text() const { return muted ? "Muted" : "Volume " + std::to_string(percent) + " %"; }

    friend constexpr bool operator==(const VolumeLevel &, const VolumeLevel &) = default;
};

static_assert(VolumeLevel{}.stepped(1).percent == 100);
static_assert(VolumeLevel{5, true}.stepped(-1) == VolumeLevel{0, false});
static_assert(VolumeLevel{40, false}.toggledMute().heard() == 0.0);

} // namespace core::media
