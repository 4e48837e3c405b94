#pragma once
// The playback-rate chip: the rate text beside a speedometer, active while the rate is not 1x.
#include "view/doc/media/media_chip.h"

#include <functional>

class SpeedChip : public MediaChip
{
    Q_OBJECT
public:
    SpeedChip(const QString &label, bool isActive, std::function<void()> onTap, QWidget *parent = nullptr);

    static inline const QString kIcon = QStringLiteral("round/speed");
};
