// The audio viewer: the controller's sequences against a stand-in player (pick, cancel,
// failures, the end of the track with and without repeat, pause and resume, rates, seeking,
// closing mid-pick), the screen's parts, and one short WAV through the real media back end.
#include "app_fixture.h"
#include "fake_audio_player.h"

#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/doc_viewer/audio_player.h"
#include "view/home/home_screen.h"
#include "view/doc/media/control_tile.h"
#include "view/doc/media/mode_chip.h"
#include "view/doc/media/progress_slider.h"
#include "view/doc/media/speed_chip.h"
#include "view/doc/media/wave_animation.h"
#include "view/doc/media/wave_visualizer.h"
#include "kit/soft_label_button.h"
#include "kit/spinner.h"
#include "kit/styled_label.h"
#include "shell/plain_message_bar.h"
#include "view/doc/media/sound_output.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtEndian>
#include <cmath>

using namespace std::chrono_literals;
using Micros = std::chrono::microseconds;
using Log = FakeAudioPlayer::Log;

namespace {

const QString kSong = QStringLiteral("/music/Song One.mp3");
const QString kOther = QStringLiteral("/music/Other.wav");

// Asks the accessibility interface, not the widget's own property, so a name the interface works
// out for itself counts too. A widget without an interface gives an empty string, so the
// comparison fails and nothing dereferences null.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// One second of a 440 Hz tone, 16-bit mono PCM.
QByteArray toneWav(int sampleRate = 16000, double seconds = 1.0)
{
    // The count is cut to whole samples: 16000 a second for 1.0 s gives 16000 samples, two bytes
    // each, so 32000 bytes of data.
    const int samples = int(sampleRate * seconds);
    QByteArray data(samples * 2, Qt::Uninitialized);
    // Fills every sample, which is why the buffer could be left uninitialized. The peak of 8000 is
    // well inside the 16-bit range, so the conversion can't overflow.
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(8000 * std::sin(2 * M_PI * 440 * i / sampleRate)), data.data() + 2 * i);
    QByteArray wav;
    // WAV stores its numbers little-endian, so both helpers convert explicitly and the header
    // comes out the same whatever the machine's byte order.
    auto u32 = [&wav](quint32 v) { char b[4]; qToLittleEndian(v, b); wav.append(b, 4); };
    auto u16 = [&wav](quint16 v) { char b[2]; qToLittleEndian(v, b); wav.append(b, 2); };
    wav.append("RIFF");
    // The RIFF size counts everything after itself: 4 bytes of "WAVE", 24 of the format chunk, 8
    // of the data chunk's header, then the samples. For the default tone that is 36 + 32000 =
    // 32036.
    u32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    // Length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes. Adding a field means
    // changing this number and the 36 above.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(sampleRate));
    // Bytes per second, then bytes per sample frame, then bits per sample. All three assume one
    // channel of two bytes, so 16000 Hz gives 32000 bytes a second; a change of format has to
    // touch them together.
    u32(quint32(sampleRate * 2));
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(data.size()));
    return wav + data;
}

// Media time per wall time over about `wallMs`, once the player has moved off the start.
double measuredRate(AudioController *controller, int wallMs = 700)
{
    // The back end's start-up time would drag the rate down, so measuring waits for the first
    // movement. If none comes within 15 seconds the result is 0, which lies outside the ranges
    // both callers accept.
    if (!QTest::qWaitFor([controller] { return controller->isPlaying() && controller->position() > Micros::zero(); },
                         15000))
        return 0;
    const Micros from = controller->position();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(wallMs);
    const Micros to = controller->position();
    // Microseconds become milliseconds before the division. It uses the time really elapsed, since
    // qWait can run longer than asked: 1,400,000 µs of media over 700 ms gives 2.0. The track must
    // outlast the window, or the position stops early and the rate reads too low.
    return double((to - from).count()) / 1000.0 / double(wall.elapsed());
}

} // namespace

class TestAudioViewer : public QObject
{
    Q_OBJECT
private slots:
    // A failure here keeps Qt Test from running the other tests, which write their files into this
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        AudioController::setPlayerFactory({});
        assumeSoundOutput();
    }

    void justOpened();
    void cardOpensTheScreen();
    void pickPlaysFromTheStartStepByStep();
    void cancelWhilePlayingChangesNothing();
    void failedPickShowsTheTitledBar_data();
    void failedPickShowsTheTitledBar();
    void trackEndWithoutRepeat();
    void trackEndWithRepeat();
    void repeatTurnedOnAfterTheEndRestarts();
    void pauseAndResumeAtThePosition();
    void speedChosenBeforeAFileCarriesOver();
    void streamOfUnknownLengthIsNotFinished();
    void noSoundOutputIsToldOnce_data();
    void noSoundOutputIsToldOnce();
    void speedChipCycles();
    void skipTilesKeepWithinTheTrack_data();
    void skipTilesKeepWithinTheTrack();
    void seekToSetsThePositionBeforeThePlayer();
    void withoutAFileNothingPlays();
    void screenClosedDuringPick_data();
    void screenClosedDuringPick();
    void newerPickOvertakesAnOlderOne();
    void openFileFromOutside();
    void barDisplayDrawsItsBars();
    void barDisplayRepaintsOnlyWhatMoves();
    void realPlayerPlaysAWavToItsEnd();
    void realPlayerPlaysAtTheChosenSpeed();
    void realPlayerRejectsAnUndecodableFile();

private:
    // The window owns what the two raw pointers refer to, so they are good only while `app` lives
    // and the screen stays on the stack. A test that closes the screen has to watch it through
    // QPointer instead.
    struct Setup {
        std::unique_ptr<MyApp> app;
        AudioViewerScreen *screen = nullptr;
        AudioController *controller = nullptr;
        // Shared with the factory and its player, so the commands can still be read once the
        // player has been deleted, as screenClosedDuringPick does.
        std::shared_ptr<Log> log = std::make_shared<Log>();
    };
    // A fresh window with the audio viewer on top, driving a stand-in player.
    static Setup open()
    {
        Setup s;
        AudioController::setPlayerFactory(FakeAudioPlayer::factory(s.log));
        s.app = makeApp(800, 700);
        s.app->stack()->pushScreen<AudioViewerScreen>([] { return new AudioViewerScreen; });
        // Null when something else is on top; the controller is then left null as well instead of
        // being read through a null screen.
        s.screen = qobject_cast<AudioViewerScreen *>(s.app->stack()->top());
        s.controller = s.screen ? s.screen->controller() : nullptr;
        return s;
    }
    // Picks `path` through the dialog and lets the player report it playing a 3-minute track.
    static void playSong(Setup &s, FakeFileDialog &dialog, const QString &path = kSong)
    {
        // The answer is queued before the dialog is asked for, so it is there when the pick wants
        // it.
        dialog.queue(FakeFileDialog::chosen(path));
        s.controller->pickAudio();
        // Loading ends only after the last command of the pick has completed, and this wait runs
        // the event loop that lets the completions through. Reporting a state earlier would mix it
        // with the pick's own steps.
        QTRY_VERIFY(!s.controller->isLoading());
        emit s.log->player->durationChanged(180s);
        emit s.log->player->stateChanged(AudioPlayer::State::Playing);
        // Drops the pick's own commands, so a test's expected list starts with what the test
        // itself causes.
        s.log->commands.clear();
    }
    QTemporaryDir m_dir;
};

void TestAudioViewer::cardOpensTheScreen()
{
    auto app = makeApp();
    // Relies on a fresh window starting on the home screen; the cast result is used unchecked.
    qobject_cast<HomeScreen *>(app->stack()->top())->navigateToDocument(QStringLiteral("audio"));
    QVERIFY(qobject_cast<AudioViewerScreen *>(app->stack()->top()));
}

void TestAudioViewer::justOpened()
{
    auto s = open();
    QVERIFY(s.screen);
    QCOMPARE(s.screen->frame()->params().title, QStringLiteral("Audio Viewer"));
    QCOMPARE(s.screen->frame()->fileNameLineText(), QStringLiteral("No Audio Selected"));
    QCOMPARE(s.screen->frame()->chooseButton()->text(), QStringLiteral("Choose File"));
    // The wave area is empty and the wave animation does not exist yet.
    QVERIFY(!s.screen->waveVisualizer());
    QVERIFY(!s.screen->waveAnimation());
    QVERIFY(!s.screen->spinner()->isVisible());
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("00:00"));
    QCOMPARE(s.screen->durationLabel()->fullText(), QStringLiteral("00:00"));
    QCOMPARE(s.screen->slider()->progress(), 0.0);
    QVERIFY(!s.screen->slider()->isEnabled());
    QCOMPARE(accessibleName(s.screen->slider()), QStringLiteral("Playback position"));
    // The tiles are faded and do nothing, nor do they sink.
    const QStringList labels{"Previous", "Play", "Next"};
    const QList<ControlTile *> tiles{s.screen->previousTile(), s.screen->playPauseTile(), s.screen->nextTile()};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(tiles[i]->label(), labels[i]);
        QCOMPARE(accessibleName(tiles[i]), labels[i]);
        // Faded without a file; pickPlaysFromTheStartStepByStep expects 1.0 as soon as one is
        // chosen.
        QCOMPARE(tiles[i]->drawnOpacity(), 0.45);
        QTest::mousePress(tiles[i], Qt::LeftButton);
        // Looked at between press and release, because a tile that did sink would only show it
        // while held down.
        QVERIFY(!tiles[i]->isSunk());
        QTest::mouseRelease(tiles[i], Qt::LeftButton);
    }
    // Gives commands sent through the event loop a chance to arrive, so that an empty log really
    // means nothing was asked.
    QCoreApplication::processEvents();
    QCOMPARE(s.log->commands, QStringList());
    QVERIFY(s.screen->playPauseTile()->isPrimary());
    QVERIFY(std::abs(s.screen->playPauseTile()->width() - s.screen->previousTile()->width()) <= 1); // equal but for rounding
    // Both chips raised grey; the speed chip reads 1x.
    for (MediaChip *chip : std::initializer_list<MediaChip *>{s.screen->repeatChip(), s.screen->speedChip()}) {
        QVERIFY(!chip->isActive());
        // Positive depth is raised and negative is sunk: an active chip is expected at -2.0 in
        // trackEndWithRepeat and speedChipCycles.
        QCOMPARE(chip->resolvedSoftStyle().depth, 2.0);
        QCOMPARE(chip->resolvedSoftStyle().color, QColor::fromRgba(kit::colors::kGrey100));
    }
    QCOMPARE(s.screen->repeatChip()->label(), QStringLiteral("Repeat"));
    QCOMPARE(accessibleName(s.screen->repeatChip()), QStringLiteral("Repeat"));
    QCOMPARE(s.screen->speedChip()->label(), QStringLiteral("1x"));
    QCOMPARE(accessibleName(s.screen->speedChip()), QStringLiteral("1x"));
}

// Walks one pick through its five commands with every completion held back, so the order and the
// state between two steps can be checked. It then plays the part of the player by emitting its
// signals.
void TestAudioViewer::pickPlaysFromTheStartStepByStep()
{
    FakeFileDialog dialog;
    auto s = open();
    s.log->hold = true;
    dialog.queue(FakeFileDialog::chosen(kSong));
    s.screen->chooseFile();
    QCOMPARE(dialog.requests.back().extensions, (QStringList{"mp3", "wav", "m4a", "aac", "flac", "ogg", "wma"}));
    // The name and the spinner at once; the tiles act at once.
    QVERIFY(s.controller->isLoading());
    QCOMPARE(s.controller->filePath(), kSong);
    QCOMPARE(s.screen->frame()->fileNameLineText(), QStringLiteral("Song One.mp3"));
    QVERIFY(s.screen->spinner()->isVisible());
    QCOMPARE(accessibleName(s.screen->spinner()), QStringLiteral("Loading"));
    QCOMPARE(s.screen->playPauseTile()->drawnOpacity(), 1.0);
    QVERIFY(s.screen->slider()->isEnabled());
    // Each command only once the one before it has completed.
    const QStringList steps{"stop", "setSource " + kSong, "setEndMode release", "setPlaybackRate 1", "resume"};
    // Completing step i must issue step i + 1 at once, without the event loop. At i = 0 the log
    // holds only "stop"; after that completes it holds "stop" and "setSource", and so on. Loading
    // must still be on before each completion, the fifth included.
    for (int i = 0; i < steps.size(); ++i) {
        QCOMPARE(s.log->commands, steps.mid(0, i + 1));
        QVERIFY(s.controller->isLoading());
        QVERIFY(s.log->completeNext());
    }
    QVERIFY(!s.controller->isLoading());
    QVERIFY(!s.screen->spinner()->isVisible());
    QVERIFY(s.screen->waveVisualizer() && s.screen->waveVisualizer()->isVisible());
    QCOMPARE(s.screen->waveAnimation()->state(), QAbstractAnimation::Running);
    // In Qt a loop count of -1 means the animation runs until it is stopped.
    QCOMPARE(s.screen->waveAnimation()->loopCount(), -1);
    // "Play" until the player reports playing.
    QCOMPARE(s.screen->playPauseTile()->label(), QStringLiteral("Play"));
    // Both times have a fraction, to show that the labels cut and don't round: 95.5 s reads 01:35
    // and 65.4 s reads 01:05. The slider keeps the fraction, 65400 / 95500, about 0.685.
    emit s.log->player->durationChanged(Micros(95'500'000));
    emit s.log->player->stateChanged(AudioPlayer::State::Playing);
    QCOMPARE(s.screen->playPauseTile()->label(), QStringLiteral("Pause"));
    QCOMPARE(accessibleName(s.screen->playPauseTile()), QStringLiteral("Pause"));
    QVERIFY(s.screen->waveVisualizer()->isPlaying());
    emit s.log->player->positionChanged(Micros(65'400'000));
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("01:05"));
    QCOMPARE(s.screen->durationLabel()->fullText(), QStringLiteral("01:35"));
    QCOMPARE(s.screen->slider()->progress(), 65400.0 / 95500.0);
    QVERIFY(!s.app->messageBars()->isShowing());
}

// A cancelled dialog must not reach the player at all. The log was emptied by playSong(), so even
// a lone "stop" would show up here, and the song, its state and its position have to stay as they
// were.
void TestAudioViewer::cancelWhilePlayingChangesNothing()
{
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    emit s.log->player->positionChanged(30s);
    dialog.queue(FakeFileDialog::cancelled());
    s.controller->pickAudio();
    QCoreApplication::processEvents();
    QCOMPARE(s.log->commands, QStringList());
    QCOMPARE(s.controller->filePath(), kSong);
    QVERIFY(s.controller->isPlaying());
    QCOMPARE(s.controller->position(), Micros(30s));
    QVERIFY(!s.controller->isLoading());
}

// Each row but the first names the first word of a command, in the order a pick issues them. The
// test uses that word both to make the command fail and to recognise it in the log.
void TestAudioViewer::failedPickShowsTheTitledBar_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("the dialog") << "dialog";
    QTest::newRow("stop") << "stop";
    QTest::newRow("setting the source") << "setSource";
    QTest::newRow("setting the mode") << "setEndMode";
    QTest::newRow("setting the rate") << "setPlaybackRate";
    QTest::newRow("resuming") << "resume";
}

void TestAudioViewer::failedPickShowsTheTitledBar()
{
    QFETCH(QString, failing);
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    // A position other than zero lets the checks below tell a state that was kept from one that
    // was reset.
    emit s.log->player->positionChanged(30s);
    emit s.log->player->stateChanged(AudioPlayer::State::Paused);
    if (failing == QLatin1String("dialog")) {
        dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
    } else {
        dialog.queue(FakeFileDialog::chosen(kOther));
        s.log->failing.insert(failing);
    }
    s.controller->pickAudio();
    QTRY_VERIFY(s.app->messageBars()->isShowing());
    QCOMPARE(s.app->messageBars()->bar()->title(), QStringLiteral("Error"));
    QCOMPARE(s.app->messageBars()->bar()->message(), QStringLiteral("Could not load audio file"));
    QVERIFY(!s.controller->isLoading());
    QVERIFY(!s.screen->spinner()->isVisible());
    // A failing dialog yields no file, so the earlier song keeps its name and position and the
    // player gets no command. The failures in the other rows come after the new file has taken
    // over.
    if (failing == QLatin1String("dialog")) {
        QCOMPARE(s.controller->filePath(), kSong);
        QCOMPARE(s.controller->position(), Micros(30s));
        QCOMPARE(s.log->commands, QStringList());
        return;
    }
    // The failed file's name stays, times are zero, and nothing after the failing command is issued.
    QCOMPARE(s.controller->filePath(), kOther);
    QCOMPARE(s.screen->frame()->fileNameLineText(), QStringLiteral("Other.wav"));
    QCOMPARE(s.controller->position(), Micros(0));
    QCOMPARE(s.controller->duration(), Micros(0));
    QCOMPARE(s.screen->durationLabel()->fullText(), QStringLiteral("00:00"));
    // The log must begin with "stop" and end at the failing command. For "setEndMode" that is
    // stop, setSource, setEndMode, and neither the rate nor the resume may follow. For "stop" the
    // first and last entries are the same one.
    QCOMPARE(s.log->commands.first(), QStringLiteral("stop"));
    QVERIFY(s.log->commands.last().startsWith(failing));
    // The faint wave keeps moving while nothing plays.
    QVERIFY(s.screen->waveVisualizer()->isVisible());
    QVERIFY(!s.screen->waveVisualizer()->isPlaying());
    // Retried because the bars reach their idle look over later frames and not at the moment of
    // the failure.
    QTRY_COMPARE(s.screen->waveVisualizer()->bars()[0].shadowAlpha, core::audio::kIdleShadowAlpha);
    // One failure gives one message; a second one waiting behind it would be counted here.
    QCOMPARE(s.app->messageBars()->queuedCount(), 0);
}

void TestAudioViewer::trackEndWithoutRepeat()
{
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    // The last report falls 0.1 s short of the end. The controller has to move the position up to
    // the duration on completion, otherwise the label would read 02:59 and the progress would stay
    // below 1.
    emit s.log->player->positionChanged(Micros(179'900'000));
    emit s.log->player->stateChanged(AudioPlayer::State::Completed);
    emit s.log->player->completed();
    QVERIFY(!s.controller->isPlaying());
    QCOMPARE(s.controller->position(), s.controller->duration());
    QCOMPARE(s.controller->progress(), 1.0);
    QVERIFY(s.controller->isFinished());
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("03:00"));
    QCOMPARE(s.screen->slider()->progress(), 1.0);
    QCOMPARE(s.screen->playPauseTile()->label(), QStringLiteral("Play"));
    // Play/Pause now plays from the start.
    QTest::mouseClick(s.screen->playPauseTile(), Qt::LeftButton);
    // The position drops to zero with the click itself, before the player has done anything. The
    // "play" that follows carries no start position, unlike the one after a pause.
    QCOMPARE(s.controller->position(), Micros(0));
    QTRY_COMPARE(s.log->commands, (QStringList{"stop", "play " + kSong}));
}

// With repeat on, the end of the track is not an end for the controller: it stays playing and
// keeps the last reported position, where trackEndWithoutRepeat expects it to stop at the
// duration.
void TestAudioViewer::trackEndWithRepeat()
{
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    QTest::mouseClick(s.screen->repeatChip(), Qt::LeftButton);
    QVERIFY(s.controller->isRepeat());
    QVERIFY(s.screen->repeatChip()->isActive());
    QCOMPARE(s.screen->repeatChip()->resolvedSoftStyle().depth, -2.0);
    QTRY_COMPARE(s.log->commands, QStringList{"setEndMode loop"});
    emit s.log->player->positionChanged(Micros(179'900'000));
    emit s.log->player->completed(); // the player starts again by itself
    QVERIFY(s.controller->isPlaying());
    QCOMPARE(s.controller->position(), Micros(179'900'000));
    QVERIFY(!s.controller->isFinished());
    // Repeat off while playing only changes the mode.
    s.controller->toggleRepeat();
    QTRY_COMPARE(s.log->commands, (QStringList{"setEndMode loop", "setEndMode release"}));
    // Lets anything still queued arrive, so the count of two also rules out a late "stop" or
    // "play".
    QCoreApplication::processEvents();
    QCOMPARE(s.log->commands.size(), 2);
    QVERIFY(s.controller->isPlaying());
}

void TestAudioViewer::repeatTurnedOnAfterTheEndRestarts()
{
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    emit s.log->player->completed();
    QVERIFY(s.controller->isFinished());
    // With completions held, the log shows that the restart waits for the new end mode: "stop"
    // appears only after "setEndMode loop" has completed, and "play" only after "stop".
    s.log->hold = true;
    s.controller->toggleRepeat();
    QCOMPARE(s.log->commands, QStringList{"setEndMode loop"});
    QVERIFY(s.log->completeNext());
    QCOMPARE(s.controller->position(), Micros(0));
    QCOMPARE(s.log->commands, (QStringList{"setEndMode loop", "stop"}));
    QVERIFY(s.log->completeNext());
    QCOMPARE(s.log->commands, (QStringList{"setEndMode loop", "stop", "play " + kSong}));
}

// Resuming is a "play" naming the file and the place, 83 s as 83000 ms, not the bare "resume" that
// ends a pick. The place must therefore survive the pause in the controller.
void TestAudioViewer::pauseAndResumeAtThePosition()
{
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    emit s.log->player->positionChanged(83s);
    QTest::mouseClick(s.screen->playPauseTile(), Qt::LeftButton);
    QTRY_COMPARE(s.log->commands, QStringList{"pause"});
    emit s.log->player->stateChanged(AudioPlayer::State::Paused);
    QCOMPARE(s.screen->playPauseTile()->label(), QStringLiteral("Play"));
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("01:23"));
    QTest::mouseClick(s.screen->playPauseTile(), Qt::LeftButton);
    QTRY_COMPARE(s.log->commands, (QStringList{"pause", "play " + kSong + " from 83000ms"}));
}

void TestAudioViewer::speedChosenBeforeAFileCarriesOver()
{
    FakeFileDialog dialog;
    auto s = open();
    // The player is told the rate even without a file. The pick then has to send the same 1.5
    // again; the comparison below skips the first command to look at the pick alone.
    s.controller->setSpeed(1.5);
    QTRY_COMPARE(s.log->commands, QStringList{"setPlaybackRate 1.5"});
    dialog.queue(FakeFileDialog::chosen(kSong));
    s.controller->pickAudio();
    QTRY_VERIFY(!s.controller->isLoading());
    QCOMPARE(s.log->commands.mid(1), (QStringList{"stop", "setSource " + kSong, "setEndMode release",
                                                  "setPlaybackRate 1.5", "resume"}));
}

// A duration of zero stands for an unknown length. Taking it as a real end would make any position
// count as finished, turn Pause into a restart, and hold every skip at zero.
void TestAudioViewer::streamOfUnknownLengthIsNotFinished()
{
    FakeFileDialog dialog;
    auto s = open();
    dialog.queue(FakeFileDialog::chosen(kSong));
    s.controller->pickAudio();
    QTRY_VERIFY(!s.controller->isLoading());
    // The player never learns a duration; the position still moves.
    emit s.log->player->stateChanged(AudioPlayer::State::Playing);
    emit s.log->player->positionChanged(7s);
    s.log->commands.clear();
    QVERIFY(!s.controller->isFinished());
    QCOMPARE(s.screen->playPauseTile()->label(), QStringLiteral("Pause"));
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("00:07"));
    QCOMPARE(s.screen->durationLabel()->fullText(), QStringLiteral("00:00"));
    // Without a duration there is nothing to divide by, so the progress stays at 0 while the
    // position label moves on.
    QCOMPARE(s.screen->slider()->progress(), 0.0);
    // It pauses rather than starting over, and skipping ahead is not held at zero.
    QTest::mouseClick(s.screen->playPauseTile(), Qt::LeftButton);
    QTest::mouseClick(s.screen->nextTile(), Qt::LeftButton);
    // From 7 s the skip adds 10 s, giving 17000 ms; with no known end there is no upper limit to
    // apply.
    QTRY_COMPARE(s.log->commands, (QStringList{"pause", "seek 17000ms"}));
}

void TestAudioViewer::noSoundOutputIsToldOnce_data()
{
    QTest::addColumn<bool>("device");
    QTest::newRow("no device: told once") << false;
    QTest::newRow("a device: nothing to tell") << true;
}

void TestAudioViewer::noSoundOutputIsToldOnce()
{
    QFETCH(bool, device);
    // Installed before the window is made, so that playback already meets the answer this row
    // calls for. cleanup() puts the usual check back.
    SoundOutput::setCheck([device] { return device; });
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    emit s.log->player->positionChanged(2s);
    // Playing again, and another file, tell nothing more.
    emit s.log->player->stateChanged(AudioPlayer::State::Paused);
    emit s.log->player->stateChanged(AudioPlayer::State::Playing);
    playSong(s, dialog, kOther);
    emit s.log->player->positionChanged(3s);
    // The bar is made only when there is something to say, so with a device present the pointer
    // itself must be null.
    shell::PlainMessageBar *bar = s.screen->plainMessageBar();
    if (device) {
        QVERIFY(!bar);
        return;
    }
    QVERIFY(bar && bar->isShowing());
    QCOMPARE(bar->text(), QStringLiteral("No sound output found"));
    QCOMPARE(accessibleName(bar), QStringLiteral("No sound output found"));
    // The second file and the second Playing report must not have lined up another message behind
    // the one showing.
    QCOMPARE(bar->queuedCount(), 0);
    // Playback goes on: time still advances.
    QVERIFY(s.controller->isPlaying());
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("00:03"));
    QVERIFY(!s.app->messageBars()->isShowing());
}

// Five taps go once round the cycle: 1, 1.25, 1.5, 2, 0.75 and back to 1. Labels other than "1x"
// have two decimals, while the player gets the plain number, so "1.50x" goes with "setPlaybackRate
// 1.5". Each tap sends exactly one command.
void TestAudioViewer::speedChipCycles()
{
    auto s = open();
    SpeedChip *chip = s.screen->speedChip();
    QStringList seen;
    for (int tap = 0; tap < 4; ++tap) {
        QTest::mouseClick(chip, Qt::LeftButton);
        seen << chip->label();
    }
    QCOMPARE(seen, (QStringList{"1.25x", "1.50x", "2.00x", "0.75x"}));
    QCOMPARE(s.controller->speed(), 0.75);
    QVERIFY(chip->isActive());
    QCOMPARE(chip->resolvedSoftStyle().color, QColor::fromRgba(MediaChip::kActiveFill));
    QCOMPARE(chip->resolvedSoftStyle().depth, -2.0);
    QCOMPARE(accessibleName(chip), QStringLiteral("0.75x"));
    QTest::mouseClick(chip, Qt::LeftButton);
    QCOMPARE(chip->label(), QStringLiteral("1x"));
    QVERIFY(!chip->isActive());
    QCOMPARE(chip->resolvedSoftStyle().depth, 2.0);
    QTRY_COMPARE(s.log->commands, (QStringList{"setPlaybackRate 1.25", "setPlaybackRate 1.5", "setPlaybackRate 2",
                                               "setPlaybackRate 0.75", "setPlaybackRate 1"}));
}

// A skip is 10 seconds, held between zero and the 180 s of playSong(): 4 - 10 = -6 becomes 0, and
// 177 + 10 = 187 becomes 180. The last two rows stay clear of both limits.
void TestAudioViewer::skipTilesKeepWithinTheTrack_data()
{
    QTest::addColumn<int>("positionSeconds");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("seek");
    QTest::newRow("back from 0:04 stops at the start") << 4 << false << "seek 0ms";
    QTest::newRow("forward 3 s before the end stops at the end") << 177 << true << "seek 180000ms";
    QTest::newRow("back from 1:00") << 60 << false << "seek 50000ms";
    QTest::newRow("forward from 1:00") << 60 << true << "seek 70000ms";
}

void TestAudioViewer::skipTilesKeepWithinTheTrack()
{
    QFETCH(int, positionSeconds);
    QFETCH(bool, forward);
    QFETCH(QString, seek);
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    emit s.log->player->positionChanged(std::chrono::seconds(positionSeconds));
    QTest::mouseClick(forward ? s.screen->nextTile() : s.screen->previousTile(), Qt::LeftButton);
    QTRY_COMPARE(s.log->commands, QStringList{seek});
    // The position follows the player's next report.
    QCOMPARE(s.controller->position(), Micros(std::chrono::seconds(positionSeconds)));
}

void TestAudioViewer::seekToSetsThePositionBeforeThePlayer()
{
    FakeFileDialog dialog;
    auto s = open();
    playSong(s, dialog);
    s.log->hold = true;
    // Takes a fraction of the track, not a time: 0.5 of 180 s is 90 s. The seek command is still
    // held back at the checks below, so the new position can't have come from the player.
    s.controller->seekTo(0.5);
    QCOMPARE(s.controller->position(), Micros(90s));
    QCOMPARE(s.screen->positionLabel()->fullText(), QStringLiteral("01:30"));
    QCOMPARE(s.log->commands, QStringList{"seek 90000ms"});
    s.log->completeAll();
    s.log->commands.clear();
    // The slider seeks at a click on the track and at each step of a drag.
    ProgressSlider *slider = s.screen->slider();
    const int y = slider->height() / 2;
    // The track is inset by the halo's radius at both ends, so a fraction covers only the width in
    // between. With a radius of 10 and a width of 420, a quarter would lie at 10 + 0.25 * 400 =
    // 110.
    const int quarter = int(std::lround(ProgressSlider::kHaloRadius + 0.25 * (slider->width() - 2 * ProgressSlider::kHaloRadius)));
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(quarter, y));
    // The pixel was rounded, so the exact target comes from the slider's own fraction for that
    // pixel; the quarter itself is checked only within 0.01.
    QCOMPARE(s.controller->position(), core::audio::seekToTarget(180s, slider->fractionAt(quarter)));
    QVERIFY(std::abs(s.controller->progress() - 0.25) < 0.01);
    QTest::mouseMove(slider, QPoint(quarter + 20, y));
    QTest::mouseMove(slider, QPoint(quarter + 40, y));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(quarter + 40, y));
    // One seek for the press and one for each move. The release happens where the last move ended
    // and adds none.
    QCOMPARE(s.log->commands.size(), 3);
    QCOMPARE(s.controller->position(), core::audio::seekToTarget(180s, slider->fractionAt(quarter + 40)));
    QVERIFY(std::abs(slider->progress() - s.controller->progress()) < 1e-3);
}

void TestAudioViewer::withoutAFileNothingPlays()
{
    auto s = open();
    s.controller->playPause();
    s.controller->restart();
    s.controller->seekRelative(10);
    s.controller->seekTo(0.5);
    // Runs the event loop before the log is compared, so a command sent late by any of the four
    // calls would be caught too.
    QCoreApplication::processEvents();
    QCOMPARE(s.log->commands, QStringList());
    QCOMPARE(s.controller->progress(), 0.0);
    QVERIFY(!s.controller->isFinished());
    QCOMPARE(s.controller->position(), Micros(0));
    // The chips act without a file.
    QTest::mouseClick(s.screen->repeatChip(), Qt::LeftButton);
    QTRY_COMPARE(s.log->commands, QStringList{"setEndMode loop"});
}

// The number says how many commands complete before the screen closes, and so which one is left
// pending: 0 leaves "stop", 1 leaves "setSource", 4 leaves "resume".
void TestAudioViewer::screenClosedDuringPick_data()
{
    QTest::addColumn<int>("completedBeforeClose"); // -1: the dialog is still open
    QTest::addColumn<QString>("lateError");
    QTest::newRow("dialog open") << -1 << "";
    QTest::newRow("stop pending") << 0 << "";
    QTest::newRow("source pending, then it fails") << 1 << "cannot decode";
    QTest::newRow("resume pending") << 4 << "";
}

void TestAudioViewer::screenClosedDuringPick()
{
    QFETCH(int, completedBeforeClose);
    QFETCH(QString, lateError);
    FakeFileDialog dialog;
    auto s = open();
    s.log->hold = true;
    // Set before the pick, so the dialog stays open until answerNext(). The row with -1 closes the
    // screen in that state.
    dialog.holdAnswers = true;
    s.controller->pickAudio();
    dialog.queue(FakeFileDialog::chosen(kSong));
    if (completedBeforeClose >= 0) {
        dialog.answerNext();
        for (int i = 0; i < completedBeforeClose; ++i)
            QVERIFY(s.log->completeNext());
    }
    // Commands sent so far, including the pending one: none with the dialog open, otherwise one
    // more than were completed. Closing may add only "release" to them.
    const int issued = int(s.log->commands.size());
    // The plain pointers in Setup dangle once the screen is gone, so its end and the controller's
    // are watched through these.
    QPointer<AudioViewerScreen> screen(s.screen);
    QPointer<AudioController> controller(s.controller);
    s.screen->goBack();
    QTRY_VERIFY(!screen);
    QVERIFY(!controller);
    QVERIFY(!s.log->player); // released and deleted with its controller
    QCOMPARE(s.log->commands.size(), issued + 1);
    QCOMPARE(s.log->commands.last(), QStringLiteral("release"));
    // What arrives afterwards is dropped.
    dialog.answerNext();
    // Completes whatever was pending at the close, with the row's error. Neither success nor
    // failure may then issue a command, show a message or touch the deleted controller.
    while (!s.log->pending.empty())
        s.log->completeNext(lateError);
    QCoreApplication::processEvents();
    QCOMPARE(s.log->afterRelease, QStringList());
    QCOMPARE(s.log->commands.size(), issued + 1);
    QVERIFY(!s.app->messageBars()->isShowing());
}

// Two picks overlap, each with its own "stop" pending, and completions are handed out oldest
// first. The older pick must end quietly there: no setSource for its file and no error bar, though
// its command failed. The newer one carries on alone.
void TestAudioViewer::newerPickOvertakesAnOlderOne()
{
    FakeFileDialog dialog;
    auto s = open();
    s.log->hold = true;
    s.screen->openFile(kSong);
    s.screen->openFile(kOther);
    QCOMPARE(s.controller->filePath(), kOther);
    QCOMPARE(s.log->commands, (QStringList{"stop", "stop"}));
    // The older pick stops at its next step, even when its command failed.
    QVERIFY(s.log->completeNext(QStringLiteral("stopped by the newer one")));
    QCOMPARE(s.log->commands.size(), 2);
    QVERIFY(s.log->completeNext());
    QCOMPARE(s.log->commands.last(), "setSource " + kOther);
    // From here the remaining steps run through by themselves; completeAll() releases the
    // "setSource" still held from before.
    s.log->hold = false;
    s.log->completeAll();
    QTRY_VERIFY(!s.controller->isLoading());
    QCOMPARE(s.log->commands.mid(2), (QStringList{"setSource " + kOther, "setEndMode release", "setPlaybackRate 1", "resume"}));
    QVERIFY(!s.app->messageBars()->isShowing());
}

void TestAudioViewer::openFileFromOutside()
{
    auto s = open();
    const QString path = writeFile(m_dir, QStringLiteral("drop.mp3"), "not really");
    // Makes the bare name below refer to the file just written. The controller is expected to hold
    // the full path, so a later change of directory can't point it elsewhere.
    QDir::setCurrent(m_dir.path());
    s.screen->openFile(QStringLiteral("drop.mp3"));
    QCOMPARE(s.controller->filePath(), path);
    QVERIFY(s.controller->isLoading());
    QTRY_VERIFY(!s.controller->isLoading());
    QCOMPARE(s.log->commands, (QStringList{"stop", "setSource " + path, "setEndMode release", "setPlaybackRate 1", "resume"}));
}

void TestAudioViewer::barDisplayDrawsItsBars()
{
    QWidget host;
    host.setStyleSheet(QStringLiteral("background: white"));
    // No animation is passed in, so the bars move only when the test calls advance() with a time
    // of its own choosing.
    auto *wave = new WaveVisualizer(nullptr, true, QColor::fromRgba(0xDD000000), &host);
    wave->setGeometry(0, 0, 800, 300);
    host.resize(800, 300);
    host.show();
    // The bars glide to their targets: 180 ms after the last new target they stand on them.
    wave->advance(1.0, 1e6);
    wave->advance(1.0, 1e6 + core::audio::kGlideMs);
    // The spare height is shared above and below: (300 - 220) / 2 = 40, which puts the bottom edge
    // at 260.
    QCOMPARE(wave->displayRect(), QRectF(0, 40, 800, 220)); // 220 high, centred
    const core::audio::BarShape bar7 = wave->bars()[7];
    // 158.4 is 0.72 of the display's 220, so this bar's top lies at 260 - 158.4 = 101.6.
    QVERIFY(qFuzzyCompare(bar7.height, 158.4));
    QCOMPARE(bar7.y + bar7.height, 260.0); // standing on the display's bottom edge
    const QImage image = wave->grab().toImage();
    // Zero for white, 255 for black. The bar colour has an alpha of 221, so over the white host a
    // solid part comes to about 221; the limit of 180 leaves room, and a mere shadow stays far
    // below it.
    auto darkness = [&image](double x, double y) { return 255 - qGray(image.pixel(int(x), int(y))); };
    const double middle = bar7.x + bar7.width / 2;
    QVERIFY(darkness(middle, bar7.y + 3) > 180);            // inside the pill near its top
    QVERIFY(darkness(middle, 258) > 180);                   // and near its foot
    QVERIFY(darkness(middle, bar7.y - 4) < 20);             // above it
    QVERIFY(darkness(bar7.x + bar7.width + 2, 200) < 60);   // between two bars: only shadow
    QVERIFY(darkness(middle, 262) > 5);                     // its shadow under the foot
    QVERIFY(darkness(middle, 262) < 80);
}

namespace {
// Collects the regions a widget is asked to paint.
class PaintRegions : public QObject
{
public:
    explicit PaintRegions(QWidget *widget) { widget->installEventFilter(this); }
    // What was painted since the last call, once the window has had its next frame.
    QRegion taken()
    {
        // Repaints are collected and delivered by the event loop, so the wait is needed before the
        // region says anything. Taking it also empties it, and the next call starts afresh.
        QTest::qWait(50);
        return std::exchange(m_region, {});
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent *>(event)->region();
        // Only listens: returning true would swallow the event and the widget would not be
        // painted.
        return false;
    }

private:
    QRegion m_region;
};

// The rectangles of a QRegion don't overlap, so their areas can simply be added.
int area(const QRegion &region)
{
    int sum = 0;
    for (const QRect &r : region)
        sum += r.width() * r.height();
    return sum;
}
} // namespace

void TestAudioViewer::barDisplayRepaintsOnlyWhatMoves()
{
    QWidget host;
    auto *wave = new WaveVisualizer(nullptr, true, QColor::fromRgba(0xDD000000), &host);
    wave->setGeometry(0, 0, 800, 300);
    host.resize(800, 300);
    host.show();
    // A window not yet exposed gets no paint events, and the "nothing to repaint" checks would
    // then pass without proving anything.
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    PaintRegions paints(wave);
    // A made-up clock in milliseconds. Each advance() moves it forward by a frame of 16 ms or by a
    // whole glide, so the result doesn't depend on real time.
    double now = 1e6;
    wave->advance(0.5, now);
    wave->advance(0.5, now += core::audio::kGlideMs);
    // Throws away the first full paint and the opening glide, which would otherwise count against
    // the standing bars.
    paints.taken();

    // Standing still, or moving by less than a pixel: nothing to repaint.
    wave->advance(0.5, now += 16);
    QVERIFY(paints.taken().isEmpty());
    wave->advance(0.5 + 1e-5, now += 16);
    wave->advance(0.5 + 1e-5, now += core::audio::kGlideMs);
    QVERIFY(paints.taken().isEmpty());

    // One frame of the running animation: only the bands around the bars' moving tops. (A new
    // target starts a glide from where the bars stand, so they move from the frame after.)
    wave->advance(0.7, now += 16);
    paints.taken();
    // A copy, because the next advance() changes the bars and the two states are compared below.
    const core::audio::BarShapes before = wave->bars();
    wave->advance(0.7, now += 16);
    const QRegion moved = paints.taken();
    QVERIFY(!moved.isEmpty());
    const QRectF display = wave->displayRect();
    // The limit is half the display, 800 * 220 / 2 = 88000 pixels; repainting it all on every
    // frame would go well over it.
    QVERIFY2(area(moved) < display.width() * display.height() / 2, qPrintable(QString::number(area(moved))));
    for (size_t i = 0; i < before.size(); ++i) {
        const core::audio::BarShape &bar = wave->bars()[i];
        // The smaller y is the higher edge, so this finds the strip that changed both for a bar
        // that grew and for one that shrank.
        const double top = std::min(bar.y, before[i].y);
        if (std::abs(bar.y - before[i].y) >= 1) // the top of a bar that moved is repainted
            QVERIFY2(moved.contains(QPoint(int(bar.x + bar.width / 2), int(top + 1))), qPrintable(QString::number(i)));
        QVERIFY(!moved.contains(QPoint(int(bar.x + bar.width / 2), int(display.bottom() - 2)))); // its foot is not
    }
}

void TestAudioViewer::realPlayerPlaysAWavToItsEnd()
{
    SoundOutput::setCheck({}); // the machine's own devices
    auto app = makeApp(800, 700);
    app->stack()->pushScreen<AudioViewerScreen>([] { return new AudioViewerScreen; });
    auto *screen = qobject_cast<AudioViewerScreen *>(app->stack()->top());
    AudioController *controller = screen->controller();
    QSignalSpy playing(controller, &AudioController::isPlayingChanged);
    QFile wav(m_dir.filePath(QStringLiteral("tone.wav")));
    QVERIFY(wav.open(QIODevice::WriteOnly));
    wav.write(toneWav());
    // Closed before the player opens it, so that the whole file has been written out by then.
    wav.close();
    screen->openFile(wav.fileName());
    QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying(), 15000);
    QVERIFY(!controller->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(controller->isFinished(), 15000);
    QVERIFY(!controller->isPlaying());
    // The tone lasts one second; the margin of 100 ms either way allows for the back end's own
    // idea of its length.
    QVERIFY(controller->duration() > 900ms && controller->duration() < 1100ms);
    QCOMPARE(controller->progress(), 1.0);
    QCOMPARE(screen->playPauseTile()->label(), QStringLiteral("Play"));
    QVERIFY(!app->messageBars()->isShowing());
    // Without a sound device it played all the same, and said so once.
    const bool told = screen->plainMessageBar() && screen->plainMessageBar()->text() == SoundOutput::kMissingMessage;
    // Written as an equality so that the test holds on machines with and without a sound device.
    QCOMPARE(told, !SoundOutput::available());
    // Played again from the start, the dropped source is set anew.
    screen->controller()->playPause();
    QTRY_VERIFY_WITH_TIMEOUT(controller->isPlaying(), 15000);
    QVERIFY(!controller->isFinished());
}

void TestAudioViewer::realPlayerPlaysAtTheChosenSpeed()
{
    auto app = makeApp(800, 700);
    app->stack()->pushScreen<AudioViewerScreen>([] { return new AudioViewerScreen; });
    auto *screen = qobject_cast<AudioViewerScreen *>(app->stack()->top());
    AudioController *controller = screen->controller();
    // Three steps of the cycle, 1.25, 1.5 and 2, taken before any file is open, so the first file
    // must start at the chosen speed.
    for (int tap = 0; tap < 3; ++tap)
        QTest::mouseClick(screen->speedChip(), Qt::LeftButton);
    QCOMPARE(screen->speedChip()->label(), QStringLiteral("2.00x"));
    // At 2x three seconds last 1.5 s of wall time, enough for the 700 ms window of measuredRate().
    // The one-second default would run out inside it.
    const QString first = writeFile(m_dir, QStringLiteral("first.wav"), toneWav(16000, 3.0).toStdString());
    const QString second = writeFile(m_dir, QStringLiteral("second.wav"), toneWav(16000, 3.0).toStdString());
    // The machine is loaded: 2x is told from 1x with room to spare.
    auto playsAtTwice = [controller](const char *when) {
        const double rate = measuredRate(controller);
        // The range leaves 1x outside and also a measurement of 0, which stands for a player that
        // never started.
        if (rate > 1.5 && rate < 2.8)
            return true;
        // QVERIFY reports only that the result was false, so the measured rate is logged here.
        qWarning("%s: played at %.2fx", when, rate);
        return false;
    };
    screen->openFile(first);
    QVERIFY(playsAtTwice("the first file"));
    screen->openFile(second);
    QVERIFY(playsAtTwice("a second file"));
    // Playing again after the end takes a different path from resuming, so the track has to be
    // really finished first.
    QTRY_VERIFY_WITH_TIMEOUT(controller->isFinished(), 15000);
    controller->playPause();
    QVERIFY(playsAtTwice("played again after its end"));
    // Back to 1x while playing.
    QTest::mouseClick(screen->speedChip(), Qt::LeftButton);
    // The second of two taps: 2 goes to 0.75, then to 1.
    QTest::mouseClick(screen->speedChip(), Qt::LeftButton);
    QCOMPARE(screen->speedChip()->label(), QStringLiteral("1x"));
    auto playsAtOnce = [controller](const char *when) {
        const double rate = measuredRate(controller);
        if (rate > 0.6 && rate < 1.4)
            return true;
        qWarning("%s: played at %.2fx", when, rate);
        return false;
    };
    // Starts the track over so that enough of it is left to measure; it has been running since the
    // check before.
    controller->restart();
    QVERIFY(playsAtOnce("restarted"));
    screen->openFile(first);
    QVERIFY(playsAtOnce("a file after one played at 2x"));
}

void TestAudioViewer::realPlayerRejectsAnUndecodableFile()
{
    auto app = makeApp(800, 700);
    app->stack()->pushScreen<AudioViewerScreen>([] { return new AudioViewerScreen; });
    auto *screen = qobject_cast<AudioViewerScreen *>(app->stack()->top());
    std::string noise(64 * 1024, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.bounded(256));
    screen->openFile(writeFile(m_dir, QStringLiteral("noise.mp3"), noise));
    QTRY_VERIFY_WITH_TIMEOUT(app->messageBars()->isShowing(), 20000);
    QCOMPARE(app->messageBars()->bar()->message(), QStringLiteral("Could not load audio file"));
    QVERIFY(!screen->controller()->isLoading());
    QVERIFY(!screen->controller()->isPlaying());
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("noise.mp3"));
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the meta-object code, needed because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestAudioViewer)
#include "tst_audio_viewer.moc"
