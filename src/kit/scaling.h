/*
 * Turns design lengths into lengths for the current window width through one shared object; the
 * results are not stored here, so callers must ask again after changed.
 */
#pragma once
// The window's logical width, from which every scaled size follows.
#include "core/layout/scaled_units.h"

#include <QObject>

namespace kit {

class Scaling : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static Scaling &instance();

    [[nodiscard]] double windowWidth() const { return m_width; }
    [[nodiscard]] double windowHeight() const { return m_height; }
    [[nodiscard]] double units(double n) const { return core::scaledUnits(n, m_width); }
    void setWindowSize(double width, double height);

signals:
    void changed();

private:
    explicit Scaling(QObject *parent = nullptr);
    // Starting at the design size lets units be called before the first setWindowSize.
    double m_width = core::kDesignWidth;
    double m_height = core::kDesignHeight;
};

[[nodiscard]] inline double units(double n) { return Scaling::instance().units(n); }

} // namespace kit
