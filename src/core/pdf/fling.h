#pragma once
// A fling after a drag: the velocity decays exponentially until it is too slow to see.
#include <cmath>

namespace core::pdf {

inline constexpr double kFlingFriction = 4.0;      // per second
inline constexpr double kFlingStopSpeed = 20.0;    // logical pixels per second

[[nodiscard]] inline double flingVelocityAfter(double velocity, double seconds)
{
    return velocity * std::exp(-kFlingFriction * seconds);
}
// Distance travelled over `seconds` starting at `velocity`.
[[nodiscard]] inline double flingDistance(double velocity, double seconds)
{
    return velocity * (1 - std::exp(-kFlingFriction * seconds)) / kFlingFriction;
}

} // namespace core::pdf
