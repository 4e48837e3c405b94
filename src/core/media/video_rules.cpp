/*
 * Stateless calculations for a video view: time, picture shape and orientation, and the play
 * button. Orientations are an optional mirror followed by a clockwise quarter turn, and
 * `turnBetween` relies on their degrees lying from 0 to 359. The icon and the button's step test
 * readiness and the end alike, so Replay shows exactly when a press restarts.
 */
#include "core/media/video_rules.h"

#include <algorithm>
#include <string>

namespace core::media {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

double videoProgress(bool ready, microseconds position, microseconds duration)
{
    if (!ready)
        return 0;
    const auto d = duration_cast<milliseconds>(duration).count();
    const auto p = duration_cast<milliseconds>(position).count();
    return d == 0 ? 0.0 : double(p) / double(d);
}

microseconds relativeSeekTarget(microseconds position, microseconds duration, int seconds)
{
    const microseconds target = position + std::chrono::seconds(seconds);
    if (target < microseconds::zero())
        return microseconds::zero();
    // An unknown length sets no upper bound.
    return duration > microseconds::zero() ? std::min(target, duration) : target;
}

double pictureAspectRatio(int width, int height)
{
    return width > 0 && height > 0 ? double(width) / double(height) : 1.0;
}

image::FitRect fitAspectRatio(double aspect, image::FitRect area)
{
    const double w = std::max(0.0, area.width), h = std::max(0.0, area.height);
    // Written as a negation so that NaN falls back to 1 as well, not just zero and negative
    // ratios.
    if (!(aspect > 0))
        aspect = 1;
    // Full width when the area is taller than the picture needs, full height otherwise.
    const bool fullHeight = h * aspect <= w;
    // With aspect 2 in a 100 by 100 area, 200 exceeds the width, so the picture is 100 by 50,
    // starting 25 below the top.
    const double width = fullHeight ? h * aspect : w;
    const double height = fullHeight ? h : w / aspect;
    return {area.x + (w - width) / 2, area.y + (h - height) / 2, width, height};
}

image::Orientation orientationFromTag(std::string_view tag)
{
    constexpr std::string_view flip = "flip-";
    constexpr std::string_view rotate = "rotate-";
    image::Orientation orientation;
    if (tag.starts_with(flip)) {
        orientation.mirror = true;
        tag.remove_prefix(flip.size());
    }
    // A mirror counts only together with a turn: "flip-" without "rotate-" after it drops the flag
    // set above.
    if (!tag.starts_with(rotate))
        return {};
    tag.remove_prefix(rotate.size());
    for (int degrees : {0, 90, 180, 270}) {
        if (tag == std::to_string(degrees)) {
            orientation.clockwiseDegrees = degrees;
            return orientation;
        }
    }
    return {};
}

image::Orientation orientationFromDegrees(int degrees)
{
    // 360 lifts a negative remainder, 45 rounds to the nearest quarter, and % 4 folds a full turn
    // to 0: -90 gives 315 / 90 = 3, so 270; 350 gives 755 / 90 = 8, so 0.
    const int quarters = ((degrees % 360 + 360 + 45) / 90) % 4;
    return {false, quarters * 90};
}

image::Orientation mirrorFirst(int clockwiseDegrees, bool mirrored)
{
    const int degrees = orientationFromDegrees(clockwiseDegrees).clockwiseDegrees;
    // A mirror after a turn is the mirror before the opposite turn.
    return mirrored ? image::Orientation{true, (360 - degrees) % 360} : image::Orientation{false, degrees};
}

std::optional<int> turnBetween(const image::Orientation &from, const image::Orientation &to)
{
    if (from.mirror != to.mirror)
        return std::nullopt;
    // Adding 360 keeps the result from going negative: from 270 to 0 gives 90.
    return (to.clockwiseDegrees - from.clockwiseDegrees + 360) % 360;
}

PlayIcon playIcon(bool ready, microseconds position, microseconds duration, bool playing)
{
    if (ready && hasEnded(position, duration))
        return PlayIcon::Replay;
    return ready && playing ? PlayIcon::Pause : PlayIcon::Play;
}

PlayPauseStep playPauseStep(bool ready, microseconds position, microseconds duration, bool playing)
{
    if (!ready)
        return PlayPauseStep::Nothing;
    if (hasEnded(position, duration))
        return PlayPauseStep::RestartFromZero;
    return playing ? PlayPauseStep::Pause : PlayPauseStep::Play;
}

} // namespace core::media
