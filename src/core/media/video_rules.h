#pragma once
// The video viewer's arithmetic: the progress fraction, where a 10-second skip lands, the
// rectangle the picture takes at its aspect ratio, how a stream's orientation tag turns the
// picture, and what the play button shows and does.
#include "core/image/picture_fit.h"

#include <chrono>
#include <optional>
#include <string_view>

namespace core::media {

using std::chrono::microseconds;

inline constexpr int kSkipSeconds = 10;

// 0 when not ready; otherwise position over duration in whole (truncated) milliseconds, 0 for a
// video under 1 ms. Not limited to 1: whoever draws it does not overfill.
[[nodiscard]] double videoProgress(bool ready, microseconds position, microseconds duration);

// A known duration that the position has reached. A duration of zero is unknown (a stream, a
// clip whose container does not tell), and a stream of unknown length has no end to reach.
[[nodiscard]] constexpr bool hasEnded(microseconds position, microseconds duration)
{
    return duration > microseconds::zero() && position >= duration;
}

// position + seconds, not below 0 and not past a known duration.
[[nodiscard]] microseconds relativeSeekTarget(microseconds position, microseconds duration, int seconds);

// Width over height; 1 when the player reports no size.
[[nodiscard]] double pictureAspectRatio(int width, int height);

// The largest rectangle of that aspect ratio inside `area`, centred in it.
[[nodiscard]] image::FitRect fitAspectRatio(double aspect, image::FitRect area);

// How a stored frame is turned upright, from an "image-orientation" tag ("rotate-90",
// "flip-rotate-270"); anything else is upright.
[[nodiscard]] image::Orientation orientationFromTag(std::string_view tag);
// A clockwise rotation in degrees, to the nearest quarter turn.
[[nodiscard]] image::Orientation orientationFromDegrees(int degrees);
// A turn given the other way round, clockwise first and then mirrored, as mirror-first.
[[nodiscard]] image::Orientation mirrorFirst(int clockwiseDegrees, bool mirrored);
// The clockwise degrees that, turned after `from`, give `to`; none when they differ in mirroring.
[[nodiscard]] std::optional<int> turnBetween(const image::Orientation &from, const image::Orientation &to);

enum class PlayIcon { Play, Pause, Replay };
[[nodiscard]] PlayIcon playIcon(bool ready, microseconds position, microseconds duration, bool playing);

// What the play button does; RestartFromZero seeks to 0 and then plays.
enum class PlayPauseStep { Nothing, Play, Pause, RestartFromZero };
[[nodiscard]] PlayPauseStep playPauseStep(bool ready, microseconds position, microseconds duration, bool playing);

} // namespace core::media
