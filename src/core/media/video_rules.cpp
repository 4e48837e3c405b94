#include "core/media/video_rules.h"

#include <algorithm>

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
    return std::min(target, std::max(duration, microseconds::zero()));
}

double pictureAspectRatio(int width, int height)
{
    return width > 0 && height > 0 ? double(width) / double(height) : 1.0;
}

image::FitRect fitAspectRatio(double aspect, image::FitRect area)
{
    const double w = std::max(0.0, area.width), h = std::max(0.0, area.height);
    if (!(aspect > 0))
        aspect = 1;
    // Full width when the area is taller than the picture needs, full height otherwise.
    const bool fullHeight = h * aspect <= w;
    const double width = fullHeight ? h * aspect : w;
    const double height = fullHeight ? h : w / aspect;
    return {area.x + (w - width) / 2, area.y + (h - height) / 2, width, height};
}

PlayIcon playIcon(bool ready, microseconds position, microseconds duration, bool playing)
{
    if (ready && position >= duration)
        return PlayIcon::Replay;
    return ready && playing ? PlayIcon::Pause : PlayIcon::Play;
}

PlayPauseStep playPauseStep(bool ready, microseconds position, microseconds duration, bool playing)
{
    if (!ready)
        return PlayPauseStep::Nothing;
    if (position < duration)
        return playing ? PlayPauseStep::Pause : PlayPauseStep::Play;
    return PlayPauseStep::RestartFromZero;
}

} // namespace core::media
