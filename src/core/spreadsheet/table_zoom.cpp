/*
 * Steps a table's zoom by measuring the current matrix's scale and building a fresh uniform
 * scaling matrix, so no translation or rotation carries over.
 */
#include "core/spreadsheet/table_zoom.h"

#include <algorithm>
#include <cmath>

namespace core {

Matrix4 identityMatrix()
{
    return scalingMatrix(1.0);
}

Matrix4 scalingMatrix(double scale)
{
    Matrix4 m{};
    m[0] = m[5] = m[10] = scale;
    m[15] = 1.0;
    return m;
}

double matrixScale(const Matrix4 &m)
{
    double largest = 0.0;
    for (int column = 0; column < 3; ++column) {
        const double *c = &m[column * 4];
        const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        // Returned at once because std::max would drop a NaN and hide it from the callers' checks.
        if (std::isnan(length))
            return length;
        largest = std::max(largest, length);
    }
    return largest;
}

std::optional<Matrix4> zoomedIn(const Matrix4 &m)
{
    const double scale = matrixScale(m);
    // Tested before the step, so 2.9 still goes on to 3.15.
    if (std::isnan(scale) || scale >= kZoomInLimit)
        return std::nullopt;
    return scalingMatrix(scale + kZoomStep);
}

std::optional<Matrix4> zoomedOut(const Matrix4 &m)
{
    const double scale = matrixScale(m);
    if (std::isnan(scale) || scale <= kZoomOutLimit)
        return std::nullopt;
    return scalingMatrix(scale - kZoomStep);
}

} // namespace core
