#pragma once
// Tells its screen once, in its plain message bar, that there is no sound output; playback
// goes on silently, time still advancing. Asked each time playback starts, it looks for a
// device until it has told. Interface thread only; lives no longer than its screen.
namespace shell {
class Screen;
}

class NoSoundNotice
{
public:
    explicit NoSoundNotice(shell::Screen *screen) : m_screen(screen) {}

    void playbackStarted();

private:
    enum class Phase { Watching, Told };
    shell::Screen *m_screen;
    Phase m_phase = Phase::Watching;
};
