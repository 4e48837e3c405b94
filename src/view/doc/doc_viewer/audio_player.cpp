/*
 * Shows the audio viewer screen and turns its input into calls on the controller. Tiles, chips,
 * slider and keys call controller operations, and the controller's change signals come back to the
 * refresh methods, which read the values afresh and redraw only their own part. No playback value
 * is stored here, so clicks and keys cannot disagree with what is displayed. The wave display is
 * the one part made late, at the first loaded file, so code that touches it has to allow for null.
 */
#include "view/doc/doc_viewer/audio_player.h"

#include "core/media/audio_rules.h"
#include "kit/spinner.h"
#include "kit/styled_label.h"
#include "kit/theme_host.h"
#include "shell/navigator.h"
#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/media/control_tile.h"
#include "view/doc/media/level_flash.h"
#include "view/doc/media/media_keys.h"
#include "view/doc/media/mode_chip.h"
#include "view/doc/media/progress_slider.h"
#include "view/doc/media/speed_chip.h"
#include "view/doc/media/wave_animation.h"
#include "view/doc/media/wave_visualizer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kSideMargin = 12;
constexpr int kLabelGap = 5;
constexpr int kBlockTopGap = 6;
constexpr int kTileGap = 8;
constexpr int kLineGap = 8;

const QString kPlayIcon = QStringLiteral("round/play_arrow");
const QString kPauseIcon = QStringLiteral("round/pause");
const QString kPreviousIcon = QStringLiteral("round/skip_previous");
const QString kNextIcon = QStringLiteral("round/skip_next");
const QString kRepeatIcon = QStringLiteral("round/repeat");

// The theme is read at each call, so a label that is given a function calling this one gets the
// colour of the theme in force at that moment.
kit::TextStyle timeStyle(QRgb color) { return {.pixelSize = 11, .color = kit::theme().readableText(color)}; }

QString rateLabel(double rate) { return QString::fromStdString(core::audio::rateText(rate)); }

} // namespace

// The controller has to exist before build, which connects to its signals and reads its values for
// the first drawing.
AudioViewerScreen::AudioViewerScreen(QWidget *parent)
    : ViewerScreen(shell::frames::audio(), parent),
      m_controller(shell::Navigator::putController(new AudioController, this))
{
    build();
}

AudioViewerScreen::~AudioViewerScreen()
{
    // The animation is a child of this screen and is deleted only in the base destructor, after
    // this body. Stopping it here ends its run before the members go. It is null if no file was
    // ever shown.
    if (_waveController)
        _waveController->stop();
}

void AudioViewerScreen::pickFile() { m_controller->pickAudio(); }

// The path is made absolute while the working directory it was given against still applies.
void AudioViewerScreen::openFile(const QString &path) { m_controller->openAudio(QFileInfo(path).absoluteFilePath()); }

// Builds all widgets first, then the connections, then draws the starting state. The refresh
// methods use the labels, tiles and chips without null checks, so none may run before both control
// rows are made.
void AudioViewerScreen::build()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The wave area holds the spinner and later the wave display. Its stretch of 1 gives it all
    // the height that the controls leave over.
    m_waveArea = new QWidget(body);
    auto *waveLayout = new QVBoxLayout(m_waveArea);
    waveLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new kit::Spinner(m_waveArea);
    waveLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    column->addWidget(m_waveArea, 1);
    // One widget below the wave area holds every control, so that it paints all their shadows.
    auto *controls = new QWidget(body);
    auto *controlColumn = new QVBoxLayout(controls);
    controlColumn->setContentsMargins(0, 0, 0, 0);
    controlColumn->setSpacing(0);
    controlColumn->addLayout(buildProgressRow(controls));
    controlColumn->addLayout(buildControlBlock(controls));
    column->addWidget(controls);
    frame()->setBody(body);
    m_levelFlash = new LevelFlash(m_waveArea);
    new MediaKeys(this, MediaScreen::Audio, [this](const MediaKeyBinding &b) { onKey(b); });

    // Each part follows only the values it reads.
    connect(m_controller, &AudioController::filePathChanged, this, [this] {
        // Beyond the name, a path decides whether the tiles and the slider are enabled and whether
        // the wave may show, so all four parts follow it.
        refreshFileName();
        refreshWaveArea();
        refreshTiles();
        refreshProgress();
    });
    connect(m_controller, &AudioController::isLoadingChanged, this, &AudioViewerScreen::refreshWaveArea);
    connect(m_controller, &AudioController::isPlayingChanged, this, &AudioViewerScreen::refreshPlayPause);
    // A second connection to the same signal: the notice is told only of changes to playing, not
    // of pauses.
    connect(m_controller, &AudioController::isPlayingChanged, this, [this] {
        if (m_controller->isPlaying())
            m_noSound.playbackStarted();
    });
    // Position and duration share one refresh, because the slider's progress is computed from
    // both.
    connect(m_controller, &AudioController::positionChanged, this, &AudioViewerScreen::refreshProgress);
    connect(m_controller, &AudioController::durationChanged, this, &AudioViewerScreen::refreshProgress);
    connect(m_controller, &AudioController::isRepeatChanged, this, &AudioViewerScreen::refreshRepeat);
    connect(m_controller, &AudioController::speedChanged, this, &AudioViewerScreen::refreshSpeed);
    connect(&kit::ThemeHost::instance(), &kit::ThemeHost::themeChanged, this, &AudioViewerScreen::refreshInks);
    // The signals report changes only, so the controller's initial values have to be drawn once by
    // hand.
    refreshInks();
    refreshFileName();
    refreshWaveArea();
    refreshTiles();
    refreshPlayPause();
    refreshProgress();
    refreshRepeat();
    refreshSpeed();
}

// The returned layout has no parent yet; addLayout in build takes it over. The widgets belong to
// the row widget from the start.
QLayout *AudioViewerScreen::buildProgressRow(QWidget *row)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    layout->setSpacing(0);
    m_positionLabel = new kit::StyledLabel(QString(), [] { return timeStyle(kit::colors::kBlack87); }, row);
    m_durationLabel = new kit::StyledLabel(QString(), [] { return timeStyle(kit::colors::kBlack); }, row);
    m_slider = new ProgressSlider(row);
    // The slider's value is a fraction of the whole length, not a time: 0.0 is the start and 1.0
    // the end, as in onKey.
    connect(m_slider, &ProgressSlider::userChanged, m_controller, &AudioController::seekTo);
    layout->addWidget(m_positionLabel);
    layout->addSpacing(kLabelGap);
    layout->addWidget(m_slider, 1);
    layout->addSpacing(kLabelGap);
    layout->addWidget(m_durationLabel);
    return layout;
}

QLayout *AudioViewerScreen::buildControlBlock(QWidget *block)
{
    auto *lines = new QVBoxLayout;
    lines->setContentsMargins(kSideMargin, kBlockTopGap, kSideMargin, kSideMargin);
    lines->setSpacing(kLineGap);

    AudioController *c = m_controller;
    // Previous and Next stay in the same file: they seek kSkipSeconds, so 10 seconds, back or
    // forward.
    m_previous = new ControlTile(QStringLiteral("Previous"), kPreviousIcon, [c] { c->seekRelative(-kSkipSeconds); },
                                 false, false, block);
    m_playPause = new ControlTile(QStringLiteral("Play"), kPlayIcon, [c] { c->playPause(); }, false, true, block);
    m_next = new ControlTile(QStringLiteral("Next"), kNextIcon, [c] { c->seekRelative(kSkipSeconds); }, false, false, block);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(kTileGap);
    for (ControlTile *tile : {m_previous, m_playPause, m_next}) {
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // equal widths
        tiles->addWidget(tile, 1);
    }
    lines->addLayout(tiles);

    m_repeat = new ModeChip(QStringLiteral("Repeat"), kRepeatIcon, false, [c] { c->toggleRepeat(); }, block);
    // The speed is read at each press, not when the chip is made, so every press steps on from the
    // rate then in force. The chip's text follows through speedChanged.
    m_speed = new SpeedChip(rateLabel(c->speed()), false, [c] { c->setSpeed(core::audio::nextRate(c->speed())); }, block);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(kTileGap);
    // The list type is spelled out because the two chips have different pointer types, from which
    // a plain braced list could not deduce a common one.
    for (MediaChip *chip : std::initializer_list<MediaChip *>{m_repeat, m_speed}) {
        // With the size hint ignored, the equal stretch alone sets the width, so a longer rate
        // text does not shift the chips.
        chip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        chips->addWidget(chip, 1);
    }
    lines->addLayout(chips);
    return lines;
}

void AudioViewerScreen::refreshFileName() { frame()->setCurrentFile(m_controller->filePath()); }

// Picks one of three looks: the spinner while loading, the wave once a file is there and loading
// is over, and an empty area when there is neither.
void AudioViewerScreen::refreshWaveArea()
{
    const bool loading = m_controller->isLoading();
    const bool hasFile = !m_controller->filePath().isEmpty();
    m_spinner->setVisible(loading);
    if (!loading && hasFile && !m_wave) {
        // First showing: the animation starts now and runs until the screen closes.
        _waveController = new WaveAnimation(this);
        _waveController->start();
        // The playing state is handed over here because refreshPlayPause skips the wave while it
        // is null, so an earlier change to playing would otherwise be lost.
        m_wave = new WaveVisualizer(_waveController, m_controller->isPlaying(),
                                    kit::theme().text(kit::colors::kBlack87), m_waveArea);
        m_wave->setAccessibleName(QStringLiteral("Sound wave"));
        // The constructor was given only one of the two colours; this call supplies the faint one
        // too.
        refreshInks();
        m_waveArea->layout()->addWidget(m_wave);
    }
    if (m_wave)
        m_wave->setVisible(!loading && hasFile);
}

// Called at a theme change as well as at build, since the spinner and the wave are handed finished
// colours. The wave may still be null.
void AudioViewerScreen::refreshInks()
{
    // The marks drawn straight on the base colour; tiles and chips carry their own fills.
    const kit::SoftTheme &theme = kit::theme();
    m_spinner->setColor(theme.text(kit::colors::kBlack));
    if (m_wave)
        m_wave->setColors(theme.text(kit::colors::kBlack87), theme.faintInk);
}

void AudioViewerScreen::refreshProgress()
{
    m_positionLabel->setFullText(AudioController::formatDuration(m_controller->position()));
    m_durationLabel->setFullText(AudioController::formatDuration(m_controller->duration()));
    m_slider->setEnabled(!m_controller->filePath().isEmpty());
    m_slider->setProgress(m_controller->progress());
}

void AudioViewerScreen::refreshTiles()
{
    const bool hasFile = !m_controller->filePath().isEmpty();
    for (ControlTile *tile : {m_previous, m_playPause, m_next})
        tile->setTileEnabled(hasFile);
}

// The label and icon name what a press will do, not the present state: while playing, the tile
// reads Pause.
void AudioViewerScreen::refreshPlayPause()
{
    const bool playing = m_controller->isPlaying();
    m_playPause->setLabel(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playPause->setIcon(playing ? kPauseIcon : kPlayIcon);
    if (m_wave)
        m_wave->setPlaying(playing);
}

// Transport keys return at once, as their effect shows in the tiles and slider. Volume keys break
// out to the flash below the switch, and so would any new action that is given no case here.
void AudioViewerScreen::onKey(const MediaKeyBinding &binding)
{
    // The operations the tiles and the slider call.
    AudioController *c = m_controller;
    switch (binding.action) {
    case MediaKeyAction::PlayPause: c->playPause(); return;
    case MediaKeyAction::SeekBy: c->seekRelative(binding.amount); return;
    case MediaKeyAction::SeekToStart: c->seekTo(0.0); return;
    case MediaKeyAction::SeekToEnd: c->seekTo(1.0); return;
    case MediaKeyAction::VolumeBy: c->changeVolume(binding.amount); break;
    case MediaKeyAction::ToggleMute: c->toggleMute(); break;
    case MediaKeyAction::ToggleFullScreen:
    case MediaKeyAction::LeaveFullScreen: return;
    }
    // Read after the change, so the flash shows the new level.
    m_levelFlash->flash(QString::fromStdString(c->volume().text()));
}

void AudioViewerScreen::refreshRepeat() { m_repeat->setActive(m_controller->isRepeat()); }

void AudioViewerScreen::refreshSpeed()
{
    m_speed->setLabel(rateLabel(m_controller->speed()));
    // The chip is lit at any rate other than normal. The exact comparison works because 1.0 has an
    // exact double value.
    m_speed->setActive(m_controller->speed() != 1.0);
}
