/*
 * The first start that finds no output records that before showing the message; later starts
 * return at once.
 */
#include "view/doc/media/no_sound_notice.h"

#include "shell/screen.h"
#include "view/doc/media/sound_output.h"

void NoSoundNotice::playbackStarted()
{
    if (m_phase == Phase::Told || SoundOutput::available())
        return;
    m_phase = Phase::Told;
    m_screen->showPlainMessage(SoundOutput::kMissingMessage);
}
