/*
 * Turns elapsed time within an endlessly repeated cycle into the wave value, stores it and signals
 * it at each update.
 */
#include "view/doc/media/wave_animation.h"

#include "core/media/audio_rules.h"

WaveAnimation::WaveAnimation(QObject *parent) : QAbstractAnimation(parent) { setLoopCount(-1); }

int WaveAnimation::duration() const { return int(2 * core::audio::kWaveHalfCycleMs); }

void WaveAnimation::updateCurrentTime(int currentTime)
{
    m_value = core::audio::waveValue(currentTime);
    emit valueChanged(m_value);
}
