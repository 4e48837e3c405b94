#pragma once
// The Repeat chip: its icon is dark while repeat is on and lighter while it is off.
#include "view/doc/media/media_chip.h"

#include <functional>

class ModeChip : public MediaChip
{
    Q_OBJECT
public:
    ModeChip(const QString &label, const QString &icon, bool isActive, std::function<void()> onTap,
             QWidget *parent = nullptr);

protected:
    [[nodiscard]] QColor iconColor() const override;
};
