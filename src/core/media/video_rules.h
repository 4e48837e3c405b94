#pragma once
// The video viewer's arithmetic: the progress fraction, where a 10-second skip lands, the
// rectangle the picture takes at its aspect ratio, and what the play button shows and does.
#include "core/image/picture_fit.h"

#include <chrono>

namespace core::media {

using std::chrono::microseconds;

inline constexpr int kSkipSeconds = 10;

// 0 when not ready; otherwise position over duration in whole (truncated) milliseconds, 0 for a
// video under 1 ms. Not limited to 1: whoever draws it does not overfill.
[[nodiscard]] double videoProgress(bool ready, microseconds position, microseconds duration);

// position + seconds, kept within 0 and the duration.
[[nodiscard]] microseconds relativeSeekTarget(microseconds position, microseconds duration, int seconds);

// Width over height; 1 when the player reports no size.
[[nodiscard]] double pictureAspectRatio(int width, int height);

// The largest rectangle of that aspect ratio inside `area`, centred in it.
[[nodiscard]] image::FitRect fitAspectRatio(double aspect, image::FitRect area);

enum class PlayIcon { Play, Pause, Replay };
[[nodiscard]] PlayIcon playIcon(bool ready, microseconds position, microseconds duration, bool playing);

// What the play button does; RestartFromZero seeks to 0 and then plays.
enum class PlayPauseStep { Nothing, Play, Pause, RestartFromZero };
[[nodiscard]] PlayPauseStep playPauseStep(bool ready, microseconds position, microseconds duration, bool playing);

} // namespace core::media
