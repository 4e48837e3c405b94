// The keys the audio and video viewers share, against the stand-in players: each key issues
// what its control issues (clamped the same way, failing with the same message), the volume
// keys show a brief level, Space leaves a focused button its own, and full screen on video.
#include "app_fixture.h"
#include "fake_audio_player.h"
#include "fake_video_player.h"

#include "kit/soft_surface.h"
#include "shell/plain_message_bar.h"
#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/doc_viewer/audio_player.h"
#include "view/doc/doc_viewer/video_player_view.h"
#include "view/doc/media/level_flash.h"
#include "core/guide/key_guide.h"
#include "view/doc/media/media_key_map.h"
#include "view/doc/media/mode_chip.h"
#include "view/doc/media/video_picture_area.h"

#include <QAccessible>

using namespace std::chrono_literals;

namespace {

enum class Kind { Audio, Video };

// Asks the accessibility interface, which is what a screen reader would get, and not the widget's
// own property. A widget without an interface gives an empty string.
QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

// Lets Kind be a column of a test table. The macro belongs at global scope, so it stands after the
// unnamed namespace closes.
Q_DECLARE_METATYPE(Kind)

class TestMediaKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { AudioController::setPlayerFactory({}); }

    void keysIssueWhatTheirControlsIssue_data();
    void keysIssueWhatTheirControlsIssue();
    void keysWithoutAFileDoNothing_data();
    void keysWithoutAFileDoNothing();
    void volumeLevelShowsFadesAndHolds_data();
    void volumeLevelShowsFadesAndHolds();
    void spaceOnAFocusedButtonPressesIt();
    void videoKeyFailuresShowTheButtonsMessages_data();
    void videoKeyFailuresShowTheButtonsMessages();
    void fullScreenOnVideo_data();
    void fullScreenOnVideo();
    void helpListsEveryKey();

private:
    // One screen of either kind, driving a stand-in player, with a file playing at `position`
    // (audio: 3 minutes long; video: 60 s) unless `withFile` is false.
    struct Setup {
        // Members are destroyed in reverse order, so both player logs declared before `app` are
        // still there while the window is torn down.
        std::unique_ptr<FakeVideoPlayers> videoPlayers;
        // Held jointly with the factory that open() installs; tests read the commands here and
        // send player signals through its `player`.
        std::shared_ptr<FakeAudioPlayer::Log> audioLog = std::make_shared<FakeAudioPlayer::Log>();
        std::unique_ptr<MyApp> app;
        // Not owned: the screen belongs to the app's stack and may be gone once it is popped.
        shell::ViewerScreen *screen = nullptr;
        Kind kind = Kind::Audio;

        // Null when the screen is of the other kind; flash() relies on this to choose between the
        // two.
        [[nodiscard]] AudioViewerScreen *audio() const { return qobject_cast<AudioViewerScreen *>(screen); }
        [[nodiscard]] VideoViewerScreen *video() const { return qobject_cast<VideoViewerScreen *>(screen); }
        [[nodiscard]] QStringList &commands() const
        {
            return kind == Kind::Audio ? audioLog->commands : videoPlayers->last()->record->commands;
        }
        [[nodiscard]] LevelFlash *flash() const { return audio() ? audio()->levelFlash() : video()->levelFlash(); }
        // Sends press and release to the window, not to a particular control, so the test also
        // covers how the key reaches the screen.
        void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
        {
            QTest::keyClick(app.get(), Qt::Key(key), modifiers);
        }
    };

    // Builds everything a key test needs. With `withFile` false it stops after pushing the screen:
    // no player exists then, and commands() must not be called for video.
    Setup open(Kind kind, bool withFile = true, std::chrono::seconds position = 30s)
    {
        Setup s;
        s.kind = kind;
        s.videoPlayers = std::make_unique<FakeVideoPlayers>();
        AudioController::setPlayerFactory(FakeAudioPlayer::factory(s.audioLog));
        s.app = makeApp(800, 700);
        if (kind == Kind::Audio)
            s.app->stack()->pushScreen<AudioViewerScreen>([] { return new AudioViewerScreen; });
        else
            s.app->stack()->pushScreen<VideoViewerScreen>([] { return new VideoViewerScreen; });
        s.screen = qobject_cast<shell::ViewerScreen *>(s.app->stack()->top());
        if (!QTest::qWaitForWindowActive(s.app.get()) || !withFile)
            return s;
        play(s, m_dir.filePath(QStringLiteral("clip.mp4")));
        if (kind == Kind::Audio) {
            emit s.audioLog->player->positionChanged(position);
        } else {
            // The whole value is read, changed in one field and set again, so that the playing
            // state and the length stay as they were.
            VideoPlayer::Value v = s.videoPlayers->last()->value();
            v.position = position;
            s.videoPlayers->last()->setValue(v);
        }
        // Drops what opening the file issued, such as "initialize" and "play" for video. Without
        // this, exact comparisons like {"pause"} would fail.
        s.commands().clear();
        return s;
    }
    // Chooses `path` and lets it open and play.
    void play(Setup &s, const QString &path)
    {
        // Counted before the file is chosen, so that the wait below works for a first file (0 to
        // 1) as well as for a following one (1 to 2).
        const int players = s.videoPlayers->count();
        // The answer has to be queued before chooseFile() asks for it.
        m_dialog.queue(FakeFileDialog::chosen(path));
        s.screen->chooseFile();
        if (s.kind == Kind::Audio) {
            // On failure these macros return without a value, which is possible in this void
            // method but not in open(). They leave play() only; the calling test goes on.
            QTRY_VERIFY(!s.audio()->controller()->isLoading());
            // This is where the 3-minute length comes from that the audio rows count on: End
            // expects 180000 ms. The Playing state after it is what makes Space a pause.
            emit s.audioLog->player->durationChanged(180s);
            emit s.audioLog->player->stateChanged(AudioPlayer::State::Playing);
        } else {
            // A player already open is released before the next one is made.
            QTRY_COMPARE(s.videoPlayers->count(), players + 1);
            FakeVideoPlayer *player = s.videoPlayers->last();
            QVERIFY(player->complete(QStringLiteral("initialize")));
            QTRY_VERIFY(player->value().isPlaying);
        }
    }
    // Gives the text of the plain bar while it is showing, and an empty string both for no bar and
    // for a hidden one.
    static QString message(shell::Screen *screen)
    {
        return screen->plainMessageBar() && screen->plainMessageBar()->isShowing()
                   ? screen->plainMessageBar()->accessibleName()
                   : QString();
    }

    QTemporaryDir m_dir;
    // Lives as long as the test object, so its queue is shared by all tests; play() queues one
    // answer for each chooseFile().
    FakeFileDialog m_dialog;
};

void TestMediaKeys::keysIssueWhatTheirControlsIssue_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("position"); // seconds into the file
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QString>("level"); // the brief on-screen level; empty: none shown

    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier;
    // Audio: a 3-minute track. Its commands read as the stand-in logs them.
    QTest::newRow("audio: Space pauses") << Kind::Audio << int(Qt::Key_Space) << none << 60 << QStringList{"pause"}
                                         << "";
    // 60 s less 10 s is 50 s, logged as 50000 ms.
    QTest::newRow("audio: Left 10 s back")
        << Kind::Audio << int(Qt::Key_Left) << none << 60 << QStringList{"seek 50000ms"} << "";
    QTest::newRow("audio: Right 10 s on")
        << Kind::Audio << int(Qt::Key_Right) << none << 60 << QStringList{"seek 70000ms"} << "";
    QTest::newRow("audio: Shift+Left 5 s back")
        << Kind::Audio << int(Qt::Key_Left) << shift << 60 << QStringList{"seek 55000ms"} << "";
    QTest::newRow("audio: Shift+Right 5 s on")
        << Kind::Audio << int(Qt::Key_Right) << shift << 60 << QStringList{"seek 65000ms"} << "";
    // 4 s less 10 s would be -6 s; the seek is clamped to 0 and still issued.
    QTest::newRow("audio: Left at 0:04 stops at 0:00")
        << Kind::Audio << int(Qt::Key_Left) << none << 4 << QStringList{"seek 0ms"} << "";
    // 177 s and 10 s would be 187 s, past the 180 s of the track, so the seek goes to 180000 ms.
    QTest::newRow("audio: Right 3 s before the end stops there")
        << Kind::Audio << int(Qt::Key_Right) << none << 177 << QStringList{"seek 180000ms"} << "";
    QTest::newRow("audio: Home to the start")
        << Kind::Audio << int(Qt::Key_Home) << none << 60 << QStringList{"seek 0ms"} << "";
    QTest::newRow("audio: End to the end")
        << Kind::Audio << int(Qt::Key_End) << none << 60 << QStringList{"seek 180000ms"} << "";
    // Playback starts at full volume and one step is a tenth: 1.0 becomes 0.9.
    QTest::newRow("audio: Down lowers the volume")
        << Kind::Audio << int(Qt::Key_Down) << none << 60 << QStringList{"setVolume 0.9"} << "Volume 90 %";
    // The volume is already at its limit, so no command is due, yet the level must appear as the
    // answer to the key.
    QTest::newRow("audio: Up at full changes nothing but shows it")
        << Kind::Audio << int(Qt::Key_Up) << none << 60 << QStringList{} << "Volume 100 %";
    // Muting reaches the player as volume 0, but the level reads "Muted" and not "Volume 0 %".
    QTest::newRow("audio: M mutes") << Kind::Audio << int(Qt::Key_M) << none << 60 << QStringList{"setVolume 0"}
                                    << "Muted";
    QTest::newRow("audio: F is not the audio screen's")
        << Kind::Audio << int(Qt::Key_F) << none << 60 << QStringList{} << "";

    // Video: 60 s long. Its commands as the stand-in records them, in milliseconds.
    QTest::newRow("video: Space pauses") << Kind::Video << int(Qt::Key_Space) << none << 30 << QStringList{"pause"}
                                         << "";
    QTest::newRow("video: Left 10 s back")
        << Kind::Video << int(Qt::Key_Left) << none << 30 << QStringList{"seek 20000"} << "";
    QTest::newRow("video: Right 10 s on")
        << Kind::Video << int(Qt::Key_Right) << none << 30 << QStringList{"seek 40000"} << "";
    QTest::newRow("video: Shift+Left 5 s back")
        << Kind::Video << int(Qt::Key_Left) << shift << 30 << QStringList{"seek 25000"} << "";
    QTest::newRow("video: Shift+Right 5 s on")
        << Kind::Video << int(Qt::Key_Right) << shift << 30 << QStringList{"seek 35000"} << "";
    QTest::newRow("video: Left at 0:04 stops at 0:00")
        << Kind::Video << int(Qt::Key_Left) << none << 4 << QStringList{"seek 0"} << "";
    // 57 s and 10 s would be 67 s; the clip ends at 60 s, so the seek stops there.
    QTest::newRow("video: Right 3 s before the end stops there")
        << Kind::Video << int(Qt::Key_Right) << none << 57 << QStringList{"seek 60000"} << "";
    QTest::newRow("video: Home to the start")
        << Kind::Video << int(Qt::Key_Home) << none << 30 << QStringList{"seek 0"} << "";
    QTest::newRow("video: End to the end")
        << Kind::Video << int(Qt::Key_End) << none << 30 << QStringList{"seek 60000"} << "";
    QTest::newRow("video: Down lowers the volume")
        << Kind::Video << int(Qt::Key_Down) << none << 30 << QStringList{"setVolume 0.9"} << "Volume 90 %";
    QTest::newRow("video: M mutes") << Kind::Video << int(Qt::Key_M) << none << 30 << QStringList{"setVolume 0"}
                                    << "Muted";
}

void TestMediaKeys::keysIssueWhatTheirControlsIssue()
{
    QFETCH(Kind, kind);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, position);
    QFETCH(QStringList, commands);
    QFETCH(QString, level);
    Setup s = open(kind, true, std::chrono::seconds(position));
    QVERIFY(s.screen);
    s.press(key, modifiers);
    // Waits, because a command may be issued after the key press has returned. For rows that
    // expect no command the empty log matches at once.
    QTRY_COMPARE(s.commands(), commands);
    QCOMPARE(s.flash()->isVisible(), !level.isEmpty());
    if (!level.isEmpty()) {
        QCOMPARE(s.flash()->text(), level);
        // The level has to be readable by a screen reader with the same words as on the screen.
        QCOMPARE(accessibleName(s.flash()), level);
    }
    // No key in the table may leave the viewer.
    QCOMPARE(s.app->stack()->top(), s.screen);
}

void TestMediaKeys::keysWithoutAFileDoNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("audio") << Kind::Audio;
    QTest::newRow("video") << Kind::Video;
}

// With nothing open, a key must neither create a player nor show an error.
void TestMediaKeys::keysWithoutAFileDoNothing()
{
    QFETCH(Kind, kind);
    Setup s = open(kind, false);
    for (int key : {Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End, Qt::Key_F, Qt::Key_F11})
        s.press(key);
    // Gives deferred work time to run; otherwise the checks that nothing happened could pass too
    // early.
    QTest::qWait(20);
    // Read straight from the audio log, since commands() would look for a video player that does
    // not exist here.
    QVERIFY(s.audioLog->commands.isEmpty());
    QCOMPARE(s.videoPlayers->count(), 0);
    if (kind == Kind::Video)
        QVERIFY(!s.video()->isFullScreen());
    QVERIFY(!message(s.screen).contains(QStringLiteral("Error")));
}

// Needs the same two rows, one for each kind of screen.
void TestMediaKeys::volumeLevelShowsFadesAndHolds_data() { keysWithoutAFileDoNothing_data(); }

void TestMediaKeys::volumeLevelShowsFadesAndHolds()
{
    QFETCH(Kind, kind);
    Setup s = open(kind);
    s.press(Qt::Key_Down);
    s.press(Qt::Key_Down);
    // Two steps from full: 1.0, 0.9, 0.8.
    QCOMPARE(s.flash()->text(), QStringLiteral("Volume 80 %"));
    QVERIFY(s.flash()->isVisible());
    // Full opacity right after the key: the second press leaves the level in its holding time, not
    // in its fade.
    QCOMPARE(s.flash()->opacity(), 1.0);
    // It fades after about a second.
    QTRY_VERIFY_WITH_TIMEOUT(!s.flash()->isVisible(), LevelFlash::kHoldMs + LevelFlash::kFadeMs + 1000);

    // Unmuting returns to the level; a step while muted unmutes from it.
    s.press(Qt::Key_M);
    QCOMPARE(s.flash()->text(), QStringLiteral("Muted"));
    s.press(Qt::Key_M);
    QCOMPARE(s.flash()->text(), QStringLiteral("Volume 80 %"));
    s.press(Qt::Key_M);
    s.press(Qt::Key_Up);
    // The step counts from the level before muting: 0.8 and 0.1 give 0.9, not 0.1.
    QCOMPARE(s.flash()->text(), QStringLiteral("Volume 90 %"));
    // Six presses, six commands: muting sends 0 and unmuting sends the remembered 0.8.
    QTRY_COMPARE(s.commands(), (QStringList{"setVolume 0.9", "setVolume 0.8", "setVolume 0", "setVolume 0.8",
                                            "setVolume 0", "setVolume 0.9"}));
    // Down to silence and no further.
    for (int i = 0; i < 12; ++i)
        s.press(Qt::Key_Down);
    // Nine steps take 0.9 down to 0; the three presses left over must not go below it. The text is
    // "Volume 0 %", as this is not a mute.
    QCOMPARE(s.flash()->text(), QStringLiteral("Volume 0 %"));

    // The level holds for the next file: a new video player starts at it, before it plays.
    s.press(Qt::Key_Up);
    // One step up from silence has made the level 0.1. The log is emptied so that only the next
    // file's commands remain.
    s.commands().clear();
    play(s, m_dir.filePath(QStringLiteral("next.mp4")));
    // The order counts: the volume is set after "initialize" and before "play", so the new player
    // is never heard at full level. For audio, the next file must bring no volume command at all.
    if (kind == Kind::Video)
        QCOMPARE(s.commands(), (QStringList{"initialize", "setLooping false", "setVolume 0.1", "play"}));
    else
        QVERIFY(!s.commands().join(u' ').contains(QStringLiteral("setVolume")));
}

void TestMediaKeys::spaceOnAFocusedButtonPressesIt()
{
    Setup s = open(Kind::Audio);
    ModeChip *repeat = s.audio()->repeatChip();
    repeat->setFocus(Qt::TabFocusReason);
    QVERIFY(repeat->hasFocus());
    s.press(Qt::Key_Space);
    // The repeat mode changed, so the key reached the chip; the log must then hold no pause, or
    // Space would have acted twice.
    QVERIFY(s.audio()->controller()->isRepeat());
    QVERIFY(!s.commands().contains(QStringLiteral("pause")));
    // Focus elsewhere than on a button: Space plays and pauses again.
    repeat->clearFocus();
    s.press(Qt::Key_Space);
    // Looks for the command among others, because the log has not been cleared since the chip was
    // pressed.
    QTRY_VERIFY(s.commands().contains(QStringLiteral("pause")));
}

void TestMediaKeys::videoKeyFailuresShowTheButtonsMessages_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Right, seek refused") << "seek" << int(Qt::Key_Right) << "Error seeking: device lost";
    QTest::newRow("End, seek refused") << "seek" << int(Qt::Key_End) << "Error seeking: device lost";
    QTest::newRow("Space, pause refused") << "pause" << int(Qt::Key_Space) << "Error playing/pausing: device lost";
}

void TestMediaKeys::videoKeyFailuresShowTheButtonsMessages()
{
    QFETCH(QString, refused);
    QFETCH(int, key);
    QFETCH(QString, expected);
    Setup s = open(Kind::Video);
    s.videoPlayers->last()->refuse.insert(refused, QStringLiteral("device lost"));
    s.press(key);
    QCOMPARE(message(s.screen), expected);
    // A refused command must not cost the viewer its player: the same one stays in use.
    QCOMPARE(s.video()->state()->videoPlayer(), s.videoPlayers->last());
}

void TestMediaKeys::fullScreenOnVideo_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("F") << "F";
    QTest::newRow("F11") << "F11";
    QTest::newRow("double click on the picture") << "double click";
}

void TestMediaKeys::fullScreenOnVideo()
{
    QFETCH(QString, trigger);
    Setup s = open(Kind::Video);
    VideoViewerScreen *screen = s.video();
    // Each row uses its own trigger both to enter and to leave, so all three are checked as
    // toggles.
    auto toggle = [&] {
        if (trigger == QLatin1String("F"))
            s.press(Qt::Key_F);
        else if (trigger == QLatin1String("F11"))
            s.press(Qt::Key_F11);
        else
            QTest::mouseDClick(screen->pictureArea()->surface(), Qt::LeftButton);
    };
    toggle();
    QVERIFY(screen->isFullScreen());
    // The window itself must change state, not just the screen's flag; the header and the controls
    // give way to the picture.
    QVERIFY(s.app->windowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(!screen->frame()->header()->isVisible());
    QVERIFY(!screen->controls()->isVisible());
    // The keys still act in full screen.
    s.press(Qt::Key_Space);
    // An exact match also shows that going to full screen sent nothing to the player.
    QTRY_COMPARE(s.commands(), QStringList{"pause"});

    toggle();
    QVERIFY(!screen->isFullScreen());
    QVERIFY(!s.app->windowState().testFlag(Qt::WindowFullScreen));
    QVERIFY(screen->frame()->header()->isVisible());
    QVERIFY(screen->controls()->isVisible());

    // Esc leaves full screen and stays; the next Esc goes back.
    toggle();
    s.press(Qt::Key_Escape);
    QVERIFY(!screen->isFullScreen());
    QVERIFY(!s.app->windowState().testFlag(Qt::WindowFullScreen));
    QCOMPARE(s.app->stack()->top(), screen);
    s.press(Qt::Key_Escape);
    // Compares addresses only, since the screen may already be deleted after the second Esc.
    QTRY_VERIFY(s.app->stack()->top() != s.screen);
}

void TestMediaKeys::helpListsEveryKey()
{
    // The one key table, which the help, the manual and the README are made from, lists every
    // binding under its screens with the binding's own words.
    const auto listed = [](std::string_view groupTitle, const MediaKeyBinding &binding) {
        // Searches the groups with this title for an entry that has both the key and the help
        // words; finding them in two different entries is not enough.
        for (const core::KeyGroup &group : core::keyGuide()) {
            if (group.title != groupTitle)
                continue;
            for (const core::KeyEntry &entry : group.entries) {
                // An entry may name several keys, separated by a comma and a space. Splitting them
                // gives whole-key matches, so that "F" is not found inside "F11".
                const QStringList keys = QString::fromUtf8(entry.keys.data(), qsizetype(entry.keys.size()))
                                             .split(QStringLiteral(", "));
                if (keys.contains(mediaKeyText(binding)) && entry.action == binding.help)
                    return true;
            }
        }
        return false;
    };
    for (const MediaKeyBinding &binding : mediaKeyBindings()) {
        // A binding that works on the audio screen is expected in the shared group; the others
        // belong to video alone.
        const std::string_view group = binding.on(MediaScreen::Audio) ? "Audio and video" : "Video";
        QVERIFY2(listed(group, binding), qPrintable(mediaKeyText(binding)));
    }
}

QTEST_MAIN(TestMediaKeys)
#include "tst_media_keys.moc"
