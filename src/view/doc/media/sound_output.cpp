/*
 * Asks QtMultimedia for an output device unless a check is installed, which then decides alone;
 * nothing is cached, so each call asks afresh.
 */
#include "view/doc/media/sound_output.h"

#include <QAudioDevice>
#include <QMediaDevices>

namespace {
SoundOutput::Check &installedCheck()
{
    static SoundOutput::Check check;
    return check;
}
} // namespace

bool SoundOutput::available()
{
    if (const Check &check = installedCheck())
        return check();
    return !QMediaDevices::audioOutputs().isEmpty() && !QMediaDevices::defaultAudioOutput().isNull();
}

void SoundOutput::setCheck(Check check) { installedCheck() = std::move(check); }
