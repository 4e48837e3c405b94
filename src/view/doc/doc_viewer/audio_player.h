#pragma once
// The audio viewer: the shared frame, a bar display that moves while the chosen file plays,
// a progress slider between two time labels, three transport tiles and the Repeat and speed
// chips. All playback state lives in the controller; the screen keeps only the wave animation.
#include "shell/viewer_screen.h"
#include "view/doc/media/no_sound_notice.h"

class QLayout;

class AudioController;
class ControlTile;
class LevelFlash;
struct MediaKeyBinding;
class ModeChip;
class ProgressSlider;
class SpeedChip;
class WaveAnimation;
class WaveVisualizer;

namespace kit {
class Spinner;
class StyledLabel;
} // namespace kit

class AudioViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit AudioViewerScreen(QWidget *parent = nullptr);
    ~AudioViewerScreen() override;

    // A file from the command line or a drop, as if just chosen in the dialog.
    void openFile(const QString &path) override;

    [[nodiscard]] AudioController *controller() const { return m_controller; }
    // Made at the wave display's first showing; null until then.
    [[nodiscard]] WaveAnimation *waveAnimation() const { return _waveController; }
    [[nodiscard]] WaveVisualizer *waveVisualizer() const { return m_wave; }
    [[nodiscard]] kit::Spinner *spinner() const { return m_spinner; }
    [[nodiscard]] ProgressSlider *slider() const { return m_slider; }
    [[nodiscard]] kit::StyledLabel *positionLabel() const { return m_positionLabel; }
    [[nodiscard]] kit::StyledLabel *durationLabel() const { return m_durationLabel; }
    [[nodiscard]] ControlTile *previousTile() const { return m_previous; }
    [[nodiscard]] ControlTile *playPauseTile() const { return m_playPause; }
    [[nodiscard]] ControlTile *nextTile() const { return m_next; }
    [[nodiscard]] ModeChip *repeatChip() const { return m_repeat; }
    [[nodiscard]] SpeedChip *speedChip() const { return m_speed; }
    [[nodiscard]] LevelFlash *levelFlash() const { return m_levelFlash; }

    static constexpr int kSkipSeconds = 10;

protected:
    void pickFile() override;

private:
    void build();
    // Rows of `parent`'s column; their widgets are made as its children.
    QLayout *buildProgressRow(QWidget *parent);
    QLayout *buildControlBlock(QWidget *parent);
    void refreshInks();
    void refreshFileName();
    void refreshWaveArea();
    void refreshProgress();
    void refreshTiles();
    void refreshPlayPause();
    void refreshRepeat();
    void refreshSpeed();
    void onKey(const MediaKeyBinding &binding);

    AudioController *m_controller;
    WaveAnimation *_waveController = nullptr;
    QWidget *m_waveArea = nullptr;
    kit::Spinner *m_spinner = nullptr;
    WaveVisualizer *m_wave = nullptr;
    kit::StyledLabel *m_positionLabel = nullptr;
    kit::StyledLabel *m_durationLabel = nullptr;
    ProgressSlider *m_slider = nullptr;
    ControlTile *m_previous = nullptr;
    ControlTile *m_playPause = nullptr;
    ControlTile *m_next = nullptr;
    ModeChip *m_repeat = nullptr;
    SpeedChip *m_speed = nullptr;
    NoSoundNotice m_noSound{this};
    LevelFlash *m_levelFlash = nullptr;
};
