/*
 * Adds a click callback, which may be empty, to the shared chip and makes the icon's colour follow
 * the active flag.
 */
#include "view/doc/media/mode_chip.h"

ModeChip::ModeChip(const QString &label, const QString &icon, bool isActive, std::function<void()> onTap, QWidget *parent)
    : MediaChip(label, icon, isActive, parent)
{
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QColor ModeChip::iconColor() const { return QColor::fromRgba(isActive() ? kit::colors::kBlack87 : kit::colors::kBlack54); }
