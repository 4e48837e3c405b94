/*
 * Passes each click to the callback given at construction, which may be empty; the rest comes from
 * MediaChip.
 */
#include "view/doc/media/speed_chip.h"

SpeedChip::SpeedChip(const QString &label, bool isActive, std::function<void()> onTap, QWidget *parent)
    : MediaChip(label, kIcon, isActive, parent)
{
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}
