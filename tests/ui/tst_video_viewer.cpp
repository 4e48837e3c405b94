// The video viewer: its states with a stand-in player (opening, failing, replacing, overlapping
// openings, closing), the buttons, the picture's rectangle, and the real QtMultimedia player
// on a generated MP4 and on bytes that are no video.
#include "app_fixture.h"
#include "fake_video_player.h"

#include "kit/soft_icon_button.h"
#include "kit/soft_label_button.h"
#include "shell/plain_message_bar.h"
#include "view/doc/doc_viewer/video_player_view.h"
#include "view/home/home_screen.h"
#include "view/doc/media/qt_video_player.h"
#include "view/doc/media/video_frame_widget.h"
#include "view/doc/media/video_picture_area.h"
#include "view/doc/media/video_progress_bar.h"

#include <QAccessible>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>
#include <array>

using namespace std::chrono_literals;
using Content = VideoPictureArea::Content;
using core::media::PlayIcon;

Q_DECLARE_METATYPE(Content)
using Matrix = std::array<qint32, 9>;
// The alias is needed here: the comma in std::array<qint32, 9> would split the macro's argument in
// two.
Q_DECLARE_METATYPE(Matrix)

class TestVideoViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs after every test function and data row, so the check that noSoundOutputIsToldOnce()
    // installs does not reach the next one.
    void cleanup() { assumeSoundOutput(); }
    void cardOpensTheScreen();
    void freshScreenAndCancel();
    void firstFileOpensAndPlays();
    void firstFileFails();
    void anotherFileReplacesTheFirst();
    void anotherFileFailsAfterTheFirstWasReleased();
    void overlappingOpeningsShowOnlyTheLatest();
    void choiceDuringAReleaseMakesOnePlayer();
    void closingReleasesThePlayers_data();
    void closingReleasesThePlayers();
    void endOfVideoShowsReplayAndRestarts();
    void skipButtons_data();
    void skipButtons();
    void playPauseToggles();
    void dialogAndStartFailures();
    void failuresShowTheirMessage_data();
    void failuresShowTheirMessage();
    void pictureKeepsItsAspectRatio_data();
    void pictureKeepsItsAspectRatio();
    void progressBarNeverOverfills();
    void unknownLengthIsNotTheEnd();
    void noSoundOutputIsToldOnce();
    void realVideoPlaysToItsEnd();
    void realStreamOfUnknownLengthCanBePaused();
    void realTurnedVideoShowsUpright_data();
    void realTurnedVideoShowsUpright();
    void realVideoLeavesTheInterfaceFreeWhilePlaying();
    void undecodableFileFailsWithoutHanging();

private:
    VideoViewerScreen *push(MyApp &app)
    {
        app.stack()->pushScreen<VideoViewerScreen>([] { return new VideoViewerScreen; });
        return qobject_cast<VideoViewerScreen *>(app.stack()->top());
    }
    // The answer is queued before the screen asks, because the dialog has to have it ready when
    // chooseFile() runs. The path need not exist: nothing is written there, and the fake player
    // opens no file.
    void pick(VideoViewerScreen *screen, const QString &path)
    {
        m_dialog.queue(FakeFileDialog::chosen(path));
        screen->chooseFile();
    }
    // Picks `name` and lets its player open.
    FakeVideoPlayer *show(VideoViewerScreen *screen, FakeVideoPlayers &players, const QString &name)
    {
        pick(screen, m_dir.filePath(name));
        // Taken right after the choice, which suits a screen's first file. When a video is already
        // shown, its release comes first and the new player may not exist yet, so those tests call
        // pick() and wait for the count.
        FakeVideoPlayer *player = players.last();
        if (!player || !player->complete(QStringLiteral("initialize")))
            return nullptr;
        // Playing starts in a later turn of the event loop, after initialize has finished. Callers
        // check for null, which stands for no player, an opening that could not be completed, or
        // no playback within 5 s.
        return QTest::qWaitFor([player] { return player->value().isPlaying; }, 5000) ? player : nullptr;
    }
    static QString message(VideoViewerScreen *screen)
    {
        // The bar does not exist until there is something to tell, so null is an ordinary case
        // here and reads as no message.
        return screen->plainMessageBar() && screen->plainMessageBar()->isShowing()
                   ? screen->plainMessageBar()->accessibleName()
                   : QString();
    }
    // One row of the screen's state table.
    static void expect(VideoViewerScreen *screen, bool loading, const QString &nameLine, Content content, bool controls)
    {
        // A failed comparison returns from this helper only. The test is recorded as failed but
        // runs on in its caller.
        QCOMPARE(screen->state()->isLoading(), loading);
        QCOMPARE(screen->frame()->fileNameLineText(), nameLine);
        QCOMPARE(screen->pictureArea()->content(), content);
        QCOMPARE(screen->controls()->isVisible(), controls);
        if (content == Content::Failed)
            QCOMPARE(screen->pictureArea()->failedLabel()->text(), QStringLiteral("Failed to load video"));
        QCOMPARE(screen->pictureArea()->failedLabel()->isVisible(), content == Content::Failed);
    }
    // `path` opened on the screen with the real back end; its player once ready, null if it never is.
    static VideoPlayer *openOnTheRealBackEnd(VideoViewerScreen *screen, const QString &path)
    {
        // Goes past the file dialog. Its callers create no FakeVideoPlayers, so the screen makes
        // its real player.
        screen->openFile(path);
        if (!QTest::qWaitFor([screen] { return screen->state()->isReady(); }, 20000))
            return nullptr;
        return screen->state()->videoPlayer();
    }
    // A short clip of colour bars made by GStreamer's command-line tool, in an MP4 or, with
    // `muxer` "mpegtsmux", in an MPEG-TS stream; empty when the tool cannot make one.
    QString generatedVideo(const QString &name, int frames, const QString &muxer = QStringLiteral("mp4mux"),
                           QSize size = {160, 120})
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
        // An empty path means no fixture can be made here, and callers skip the test instead of
        // failing it.
        if (tool.isEmpty())
            return {};
        const QString path = m_dir.filePath(name);
        QProcess process;
        // The pipeline draws the test pattern at a fixed size and 30 frames a second, encodes it
        // as H.264 and wraps it with the chosen muxer. The length follows from the frame count: 45
        // frames last 1.5 s and 900 last 30 s. The arguments go to the tool as a list, without a
        // shell, so "!" needs no quoting.
        process.start(tool, {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=%1").arg(frames),
                             QStringLiteral("!"), QStringLiteral("video/x-raw,width=%1,height=%2,framerate=30/1").arg(size.width()).arg(size.height()),
                             QStringLiteral("!"), QStringLiteral("videoconvert"), QStringLiteral("!"),
                             QStringLiteral("openh264enc"), QStringLiteral("!"), QStringLiteral("h264parse"),
                             QStringLiteral("!"), muxer, QStringLiteral("!"), QStringLiteral("filesink"),
                             QStringLiteral("location=%1").arg(path)});
        // An absent plugin shows as a failing exit code, and an empty file is refused even after a
        // clean exit.
        if (!process.waitForFinished(60000) || process.exitCode() != 0 || QFileInfo(path).size() == 0)
            return {};
        return path;
    }

    // A copy of the MP4 at `source` whose track header carries the display matrix `matrix`
    // (a, b, u, c, d, v, x, y, w), as a phone writes it; empty when it has no track header.
    QString withDisplayMatrix(const QString &source, const QString &name, const std::array<qint32, 9> &matrix)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = in.readAll();
        const qsizetype type = bytes.indexOf("tkhd");
        // Covers both a name that was not found (-1) and one without room for the four size bytes
        // that stand before a box's type.
        if (type < 4)
            return {};
        // Version and flags, then the times, track and duration (wider in version 1), then
        // reserved words, layer, group, volume and padding before the matrix.
        const qsizetype at = type + 4 + 4 + (bytes.at(type + 4) == 1 ? 32 : 20) + 8 + 8;
        // Nine words of four bytes have to fit after that point.
        if (at + 36 > bytes.size())
            return {};
        // Written over the old matrix in MP4's big-endian order. The file keeps its length, so the
        // box sizes and sample offsets stay right.
        for (int i = 0; i < 9; ++i)
            qToBigEndian<qint32>(matrix[size_t(i)], bytes.data() + at + 4 * i);
        return writeFile(m_dir, name, bytes.toStdString());
    }

    QTemporaryDir m_dir;
    // Shared by all tests of the class: each one queues the answers it needs, and the requests
    // pile up over the run.
    FakeFileDialog m_dialog;
    QString m_bars; // colour bars made once, turned per case
};

// Takes the home screen's own route by its name, where the other tests push the viewer directly.
void TestVideoViewer::cardOpensTheScreen()
{
    auto app = makeApp();
    qobject_cast<HomeScreen *>(app->stack()->top())->navigateToDocument(QStringLiteral("video"));
    QVERIFY(qobject_cast<VideoViewerScreen *>(app->stack()->top()));
}

// Cancelling must change nothing, whether the screen is still fresh or already shows a video.
void TestVideoViewer::freshScreenAndCancel()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    QCOMPARE(screen->frame()->params().title, QStringLiteral("Video View"));
    QCOMPARE(screen->frame()->chooseButton()->text(), QStringLiteral("Choose File"));
    // Fresh: loading, so the picture area is empty rather than showing the failure text.
    expect(screen, true, QStringLiteral("No video"), Content::Nothing, false);
    QVERIFY(!screen->state()->isReady());
    // Without a player there is no duration to divide by, and progress reads as 0.
    QCOMPARE(screen->state()->progress(), 0.0);
    QCOMPARE(screen->skipBackButton()->accessibleName(), QStringLiteral("10 seconds back"));
    QCOMPARE(screen->playButton()->accessibleName(), QStringLiteral("Play"));
    QCOMPARE(screen->skipForwardButton()->accessibleName(), QStringLiteral("10 seconds forward"));
    QCOMPARE(screen->progressBar()->accessibleName(), QStringLiteral("Playback progress"));

    m_dialog.queue(FakeFileDialog::cancelled());
    screen->chooseFile();
    // Reads the newest request, since earlier tests leave theirs in the shared dialog. The
    // extensions carry no dot.
    QCOMPARE(m_dialog.requests.back().extensions,
             (QStringList{QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("mov"), QStringLiteral("mkv"),
                          QStringLiteral("wmv")}));
    expect(screen, true, QStringLiteral("No video"), Content::Nothing, false);
    // A cancelled dialog must not get as far as making a player.
    QCOMPARE(players.count(), 0);

    // Cancelling while a video is shown changes nothing either.
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("clip.mp4"));
    QVERIFY(player);
    m_dialog.queue(FakeFileDialog::cancelled());
    screen->chooseFile();
    expect(screen, false, QStringLiteral("clip.mp4"), Content::Picture, true);
    QCOMPARE(players.count(), 1);
    QVERIFY(!players.records[0]->released);
    QVERIFY(!screen->plainMessageBar());
}

// Follows a first file from the choice to playback, with the fake player held at initialize so
// that the state in between can be checked.
void TestVideoViewer::firstFileOpensAndPlays()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    // The capitals in the extension and the space in the name must reach the name line unchanged.
    pick(screen, m_dir.filePath(QStringLiteral("Holiday Trip.MP4")));
    // Opening the first file.
    expect(screen, true, QStringLiteral("No video"), Content::Nothing, false);
    QCOMPARE(players.count(), 1);
    FakeVideoPlayer *player = players.last();
    QCOMPARE(player->file(), m_dir.filePath(QStringLiteral("Holiday Trip.MP4")));
    // Nothing else may be asked of the player before its opening has finished.
    QCOMPARE(players.records[0]->commands, QStringList{QStringLiteral("initialize")});

    QVERIFY(player->complete(QStringLiteral("initialize")));
    QTRY_VERIFY(player->value().isPlaying);
    // Showing: looping off before anything is shown, then played from the beginning.
    QCOMPARE(players.records[0]->commands,
             (QStringList{QStringLiteral("initialize"), QStringLiteral("setLooping false"), QStringLiteral("play")}));
    expect(screen, false, QStringLiteral("Holiday Trip.MP4"), Content::Picture, true);
    QCOMPARE(screen->state()->videoFile(), m_dir.filePath(QStringLiteral("Holiday Trip.MP4")));
    QCOMPARE(screen->state()->videoPlayer(), player);
    QVERIFY(screen->state()->isReady());
    QCOMPARE(screen->pictureArea()->surface(), player->picture());
    QVERIFY(player->picture()->isVisible());
    QCOMPARE(screen->playIcon(), PlayIcon::Pause);
    QCOMPARE(screen->playButton()->accessibleName(), QStringLiteral("Pause"));

    // Each position report redraws the bar.
    VideoPlayer::Value v = player->value();
    // The fake clip lasts 60 s, so 15 s is a quarter. The value is copied, changed and set as a
    // whole, which keeps its duration and playing state.
    v.position = 15s;
    player->setValue(v);
    QCOMPARE(screen->state()->progress(), 0.25);
    QCOMPARE(screen->progressBar()->fraction(), 0.25);
    QVERIFY(!screen->plainMessageBar());
}

// With no earlier video to fall back on, the name line stays at "No video" and the failure text
// takes the picture's place.
void TestVideoViewer::firstFileFails()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    pick(screen, m_dir.filePath(QStringLiteral("broken.mp4")));
    // The second argument makes the command fail with that text, which the screen puts after its
    // own prefix.
    QVERIFY(players.last()->complete(QStringLiteral("initialize"), QStringLiteral("Could not determine type of stream.")));
    expect(screen, false, QStringLiteral("No video"), Content::Failed, false);
    QCOMPARE(message(screen), QStringLiteral("Error loading video: Could not determine type of stream."));
    // The failed player is not kept.
    QVERIFY(!screen->state()->videoPlayer());
    // The record outlives its player, so it can still be asked after the deletion. That comes a
    // little later, hence the retry.
    QTRY_VERIFY(players.records[0]->deleted);
    QVERIFY(players.records[0]->released);
    QVERIFY(!players.records[0]->commands.contains(QStringLiteral("play")));
}

// Replacing goes in order: the old player is released, the new one is made and opened, and only
// then does the name line change.
void TestVideoViewer::anotherFileReplacesTheFirst()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    QVERIFY(show(screen, players, QStringLiteral("first.mp4")));
    pick(screen, m_dir.filePath(QStringLiteral("second.mkv")));
    // Opening another file: the bar and buttons still stand for the first, whose player is released.
    expect(screen, true, QStringLiteral("first.mp4"), Content::Nothing, true);
    // Checked without a retry: the release is asked for within the choice itself.
    QVERIFY(players.records[0]->released);
    QVERIFY(!screen->state()->isReady());
    // The second player is made only after the first one's release has finished, which takes a
    // turn of the event loop.
    QTRY_COMPARE(players.count(), 2);
    // The buttons do nothing meanwhile.
    QTest::mouseClick(screen->skipForwardButton(), Qt::LeftButton);
    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    // Had a click been passed on, a seek, play or pause would stand beside initialize here.
    QCOMPARE(players.records[1]->commands, QStringList{QStringLiteral("initialize")});

    QVERIFY(players.last()->complete(QStringLiteral("initialize")));
    QTRY_VERIFY(players.last()->value().isPlaying);
    expect(screen, false, QStringLiteral("second.mkv"), Content::Picture, true);
    // The picture area must hold the new player's widget, not the old one's, before the old player
    // is deleted.
    QCOMPARE(screen->pictureArea()->surface(), players.last()->picture());
    QTRY_VERIFY(players.records[0]->deleted);
}

// Unlike a cancelled dialog, a failed second file does not bring the first back, because its
// player was released before the second opened.
void TestVideoViewer::anotherFileFailsAfterTheFirstWasReleased()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    QVERIFY(show(screen, players, QStringLiteral("first.mp4")));
    pick(screen, m_dir.filePath(QStringLiteral("second.wmv")));
    QTRY_COMPARE(players.count(), 2);
    QVERIFY(players.last()->complete(QStringLiteral("initialize"), QStringLiteral("No decoder")));
    // The first player is gone, so nothing is left to show its name, bar or buttons for.
    expect(screen, false, QStringLiteral("No video"), Content::Failed, false);
    // The file is forgotten together with its player, so the state does not name a video that
    // cannot be played.
    QVERIFY(screen->state()->videoFile().isEmpty());
    QCOMPARE(message(screen), QStringLiteral("Error loading video: No decoder"));

    // A good choice afterwards shows again.
    pick(screen, m_dir.filePath(QStringLiteral("third.mov")));
    // The new player is there at once this time: after the failure no shown player has to be
    // released first.
    QVERIFY(players.last()->complete(QStringLiteral("initialize")));
    QTRY_VERIFY(players.last()->value().isPlaying);
    expect(screen, false, QStringLiteral("third.mov"), Content::Picture, true);
}

// Three choices come before any has opened. Each player is completed out of turn to show that only
// the latest may change the screen.
void TestVideoViewer::overlappingOpeningsShowOnlyTheLatest()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    pick(screen, m_dir.filePath(QStringLiteral("a.mp4")));
    pick(screen, m_dir.filePath(QStringLiteral("b.mp4")));
    // No video is shown yet, so there is no release to wait for and the second player exists
    // straight away.
    QCOMPARE(players.count(), 2);
    // The replaced opening's player is released at once.
    QVERIFY(players.records[0]->released);
    QVERIFY(!players.records[1]->released);

    // It opening late shows and starts nothing.
    QVERIFY(players.at(0));
    // The first player still has its initialize pending although it was released, so the late
    // success can be played out here.
    QVERIFY(players.at(0)->complete(QStringLiteral("initialize")));
    // Runs the event loop for a moment, since whatever follows the late answer would come in a
    // later turn and be overlooked otherwise.
    QTest::qWait(20);
    expect(screen, true, QStringLiteral("No video"), Content::Nothing, false);
    QVERIFY(!players.records[0]->commands.contains(QStringLiteral("play")));
    QTRY_VERIFY(players.records[0]->deleted);

    // Nor does one failing late bring a message for a choice already replaced.
    pick(screen, m_dir.filePath(QStringLiteral("c.mp4")));
    QCOMPARE(players.count(), 3);
    QVERIFY(players.records[1]->released);
    QVERIFY(players.at(1));
    QVERIFY(players.at(1)->complete(QStringLiteral("initialize"), QStringLiteral("late failure")));
    QTest::qWait(20);
    expect(screen, true, QStringLiteral("No video"), Content::Nothing, false);
    // No bar has been made at all, which is stricter than finding it hidden.
    QVERIFY(!screen->plainMessageBar());

    QVERIFY(players.at(2)->complete(QStringLiteral("initialize")));
    QTRY_VERIFY(players.at(2)->value().isPlaying);
    expect(screen, false, QStringLiteral("c.mp4"), Content::Picture, true);
    QCOMPARE(screen->state()->videoPlayer(), players.at(2));
    QVERIFY(!players.records[2]->released);
}

// Holds the release open to reach the moment between two players, where several choices could each
// go on to make one.
void TestVideoViewer::choiceDuringAReleaseMakesOnePlayer()
{
    FakeVideoPlayers players;
    // A held command stays pending until the test completes it, so the release lasts as long as
    // the test needs.
    players.held << QStringLiteral("release");
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    pick(screen, m_dir.filePath(QStringLiteral("first.mp4")));
    QVERIFY(players.at(0)->complete(QStringLiteral("initialize")));
    QTRY_VERIFY(players.at(0)->value().isPlaying);

    // Two choices while the first player is still being released: only the second gets a player.
    pick(screen, m_dir.filePath(QStringLiteral("a.mp4")));
    pick(screen, m_dir.filePath(QStringLiteral("b.mp4")));
    // One player for the first file and one for b.mp4. The choice of a.mp4 was replaced while it
    // waited, so it never got one.
    QCOMPARE(players.count(), 2);
    QCOMPARE(players.records[1]->file, m_dir.filePath(QStringLiteral("b.mp4")));
    QVERIFY(players.at(0)->complete(QStringLiteral("release")));
    QTest::qWait(20);
    // The end of the release wakes what was waiting for it, and the replaced choice must then give
    // up without making a third player.
    QCOMPARE(players.count(), 2);
    QVERIFY(players.at(1)->complete(QStringLiteral("initialize")));
    // The surviving choice opens and plays as usual after the delay.
    QTRY_VERIFY(players.at(1)->value().isPlaying);
    expect(screen, false, QStringLiteral("b.mp4"), Content::Picture, true);
}

// The fourth combination, closing a screen that never had a file, is left out because it has no
// player to release.
void TestVideoViewer::closingReleasesThePlayers_data()
{
    QTest::addColumn<bool>("showFirst");
    QTest::addColumn<bool>("openAnother");
    QTest::newRow("closed while showing") << true << false;
    QTest::newRow("closed while opening the first file") << false << true;
    QTest::newRow("closed while opening another file") << true << true;
}

// Leaves the screen at different moments and expects every player made so far to be gone when
// pop() returns.
void TestVideoViewer::closingReleasesThePlayers()
{
    QFETCH(bool, showFirst);
    QFETCH(bool, openAnother);
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    if (showFirst)
        QVERIFY(show(screen, players, QStringLiteral("first.mp4")));
    if (openAnother) {
        pick(screen, m_dir.filePath(QStringLiteral("second.mp4")));
        // With a video shown there is its player plus the one that is opening; otherwise just the
        // latter.
        QTRY_COMPARE(players.count(), showFirst ? 2 : 1);
    }
    // Becomes null when the player is destroyed, so it can be tested after the pop, where a plain
    // pointer would dangle.
    QPointer<FakeVideoPlayer> opening = openAnother ? players.last() : nullptr;
    app->stack()->pop();
    // Only the home screen is left.
    QCOMPARE(app->stack()->depth(), 1);
    for (const auto &record : players.records) {
        // Read directly and not retried: the screen may not put off releasing or deleting its
        // players until after it is closed.
        QVERIFY(record->released);
        QVERIFY(record->deleted);
    }
    QVERIFY(!opening);
}

// The play button has a third meaning at the end of a video: it rewinds and starts again.
void TestVideoViewer::endOfVideoShowsReplayAndRestarts()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("clip.mp4"));
    QVERIFY(player);
    player->reachEnd();
    QCOMPARE(screen->progressBar()->fraction(), 1.0);
    QCOMPARE(screen->progressBar()->filledWidth(), double(screen->progressBar()->width()));
    QCOMPARE(screen->playIcon(), PlayIcon::Replay);
    QCOMPARE(screen->playButton()->accessibleName(), QStringLiteral("Replay"));

    // Drops the commands of the opening, so that the next comparison sees only what the click
    // caused.
    players.records[0]->commands.clear();
    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    // The seek has to come first, since playing from the end would have nothing left to play.
    QCOMPARE(players.records[0]->commands, (QStringList{QStringLiteral("seek 0"), QStringLiteral("play")}));
    QCOMPARE(screen->playIcon(), PlayIcon::Pause);
    QCOMPARE(screen->progressBar()->fraction(), 0.0);
}

void TestVideoViewer::skipButtons_data()
{
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("seek");
    QTest::addColumn<PlayIcon>("icon");
    // 4 s less 10 s would be -6 s, and the target is held at 0.
    QTest::newRow("back at 0:04 goes to 0:00") << 4000 << false << "seek 0" << PlayIcon::Pause;
    QTest::newRow("back in the middle") << 30500 << false << "seek 20500" << PlayIcon::Pause;
    // 57 s plus 10 s would be 67 s, and the target is held at the 60 s duration. Landing there
    // counts as the end, so the icon turns to Replay although no end was played to.
    QTest::newRow("forward 3 s before the end goes to the end") << 57000 << true << "seek 60000" << PlayIcon::Replay;
    QTest::newRow("forward in the middle") << 30000 << true << "seek 40000" << PlayIcon::Pause;
}

// Sets the position directly, clicks one skip button and checks both the seek sent to the player
// and the icon after it.
void TestVideoViewer::skipButtons()
{
    QFETCH(int, positionMs);
    QFETCH(bool, forward);
    QFETCH(QString, seek);
    QFETCH(PlayIcon, icon);
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("clip.mp4"));
    QVERIFY(player);
    VideoPlayer::Value v = player->value();
    v.position = std::chrono::milliseconds(positionMs);
    player->setValue(v);
    players.records[0]->commands.clear();
    QTest::mouseClick(forward ? screen->skipForwardButton() : screen->skipBackButton(), Qt::LeftButton);
    // Exactly one command: skipping neither pauses the player nor starts it again.
    QCOMPARE(players.records[0]->commands, QStringList{seek});
    QCOMPARE(screen->playIcon(), icon);
}

// The clip is already playing when show() returns, so the first click pauses and the second
// resumes.
void TestVideoViewer::playPauseToggles()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("clip.mp4"));
    QVERIFY(player);
    players.records[0]->commands.clear();
    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    QCOMPARE(screen->playIcon(), PlayIcon::Play);
    QCOMPARE(screen->playButton()->accessibleName(), QStringLiteral("Play"));
    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    QCOMPARE(screen->playIcon(), PlayIcon::Pause);
    // No seek comes between the two, so playback goes on from where it was paused.
    QCOMPARE(players.records[0]->commands, (QStringList{QStringLiteral("pause"), QStringLiteral("play")}));
}

// Three failures, each with a fresh window. The players object is shared by them, so each part
// looks at the last player made.
void TestVideoViewer::dialogAndStartFailures()
{
    FakeVideoPlayers players;
    // Lets the third part fail the play command by hand. In the second part play stays pending,
    // which is why that part waits for the picture and not for isPlaying.
    players.held << QStringLiteral("play");
    {
        // On a fresh screen a failed dialog ends the loading state.
        auto app = makeApp();
        VideoViewerScreen *screen = push(*app);
        m_dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
        screen->chooseFile();
        // A failed dialog differs from a cancelled one, which leaves the fresh screen loading.
        expect(screen, false, QStringLiteral("No video"), Content::Failed, false);
        QCOMPARE(message(screen), QStringLiteral("Error picking video: no dialog"));
    }
    {
        // While a file opens, the picture area keeps waiting for it.
        auto app = makeApp();
        VideoViewerScreen *screen = push(*app);
        pick(screen, m_dir.filePath(QStringLiteral("a.mp4")));
        m_dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
        screen->chooseFile();
        expect(screen, true, QStringLiteral("No video"), Content::Nothing, false);
        QCOMPARE(message(screen), QStringLiteral("Error picking video: no dialog"));
        // The dialog's failure must not have cancelled the opening already under way.
        QVERIFY(players.last()->complete(QStringLiteral("initialize")));
        QTRY_COMPARE(screen->pictureArea()->content(), Content::Picture);
    }
    {
        // Starting playback failing leaves the opened video shown.
        auto app = makeApp();
        VideoViewerScreen *screen = push(*app);
        pick(screen, m_dir.filePath(QStringLiteral("b.mp4")));
        QVERIFY(players.last()->complete(QStringLiteral("initialize")));
        // Waits until play has been asked for; only then is there a pending command to fail.
        QTRY_VERIFY(players.last()->record->commands.contains(QStringLiteral("play")));
        QVERIFY(players.last()->complete(QStringLiteral("play"), QStringLiteral("no output")));
        QCOMPARE(message(screen), QStringLiteral("Error loading video: no output"));
        expect(screen, false, QStringLiteral("b.mp4"), Content::Picture, true);
        // The player is kept, unlike after a failed initialize, so the user can try the play
        // button again.
        QCOMPARE(screen->state()->videoPlayer(), players.last());
    }
}

// Each row names the command the player refuses, the button that leads to it and the whole message
// expected.
void TestVideoViewer::failuresShowTheirMessage_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seek refused") << "seek" << "forward" << "Error seeking: device lost";
    QTest::newRow("pause refused") << "pause" << "play" << "Error playing/pausing: device lost";
    // The replay seek is part of the play button's work, so its failure is told as one of playing
    // and not of seeking.
    QTest::newRow("seek refused on replay") << "seek" << "replay" << "Error playing/pausing: device lost";
}

void TestVideoViewer::failuresShowTheirMessage()
{
    QFETCH(QString, refused);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("clip.mp4"));
    QVERIFY(player);
    // At the end of the clip the same button replays, which makes it send a seek first.
    if (button == QLatin1String("replay"))
        player->reachEnd();
    // Set only after the video is open, so the refusal meets the click and not the opening.
    player->refuse.insert(refused, QStringLiteral("device lost"));
    QTest::mouseClick(button == QLatin1String("forward") ? screen->skipForwardButton() : screen->playButton(), Qt::LeftButton);
    QCOMPARE(message(screen), expected);
    // A refused command leaves the video and its buttons in place.
    expect(screen, false, QStringLiteral("clip.mp4"), Content::Picture, true);
}

// One row for each side that can limit the picture, and one for a player that gives no size.
void TestVideoViewer::pictureKeepsItsAspectRatio_data()
{
    QTest::addColumn<QSize>("videoSize");
    QTest::addColumn<QSize>("window");
    QTest::newRow("wide video in a tall window") << QSize(320, 160) << QSize(400, 1000);
    QTest::newRow("tall video in a wide window") << QSize(90, 160) << QSize(1280, 700);
    QTest::newRow("no size: square") << QSize() << QSize(800, 600);
}

void TestVideoViewer::pictureKeepsItsAspectRatio()
{
    QFETCH(QSize, videoSize);
    QFETCH(QSize, window);
    FakeVideoPlayers players;
    // Set before the file is chosen, because the player takes these values when it opens.
    players.opensWith.size = videoSize;
    auto app = makeApp(window.width(), window.height());
    VideoViewerScreen *screen = push(*app);
    QVERIFY(show(screen, players, QStringLiteral("clip.mp4")));
    VideoPictureArea *area = screen->pictureArea();
    QTRY_VERIFY(area->width() > 0 && area->height() > 0);
    const QRect got = area->surface()->geometry();
    // A default QSize is invalid, and the picture is then laid out as a square.
    const double aspect = videoSize.isValid() ? double(videoSize.width()) / videoSize.height() : 1.0;
    // The width is the limit when the height it calls for fits. A 2:1 video in an area 400 wide
    // needs 200 of height, so in a taller area it takes the full width.
    if (area->width() / aspect <= area->height()) {
        // Full width, centred vertically.
        QCOMPARE(got.x(), 0);
        QCOMPARE(got.width(), area->width());
        QVERIFY(qAbs(got.height() - area->width() / aspect) <= 1);
        // The space above and below must agree to a pixel. QRect::bottom() is the last row inside,
        // hence the 1: in an area 800 high, a picture from 300 with height 200 ends at row 499 and
        // leaves 300 below.
        QVERIFY(qAbs(got.top() - (area->height() - got.bottom() - 1)) <= 1);
    } else {
        QCOMPARE(got.y(), 0);
        QCOMPARE(got.height(), area->height());
        QVERIFY(qAbs(got.width() - area->height() * aspect) <= 1);
        QVERIFY(qAbs(got.left() - (area->width() - got.right() - 1)) <= 1);
    }
    // Halving an even width needs no rounding, so this row can be compared exactly.
    if (window == QSize(400, 1000))
        QCOMPARE(got.height(), area->width() / 2);
}

void TestVideoViewer::progressBarNeverOverfills()
{
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("clip.mp4"));
    QVERIFY(player);
    VideoPlayer::Value v = player->value();
    v.position = 90s; // a player reporting beyond its duration
    player->setValue(v);
    // The state passes the excess on, 90 s of 60 s being 1.5, and the bar is what limits the drawn
    // width.
    QCOMPARE(screen->state()->progress(), 1.5);
    QCOMPARE(screen->progressBar()->filledWidth(), double(screen->progressBar()->width()));
    // In plain division 800 of 900 microseconds would be nearly 0.9. The position changes in the
    // same value, so the bar never sees the new duration with the old position.
    v.duration = 900us; // under a millisecond: no progress at all
    v.position = 800us;
    player->setValue(v);
    QCOMPARE(screen->progressBar()->fraction(), 0.0);
}

// With a duration of 0 every position is at or beyond it, so comparing the two alone would show
// Replay all the time.
void TestVideoViewer::unknownLengthIsNotTheEnd()
{
    FakeVideoPlayers players;
    players.opensWith.duration = 0s; // a stream that does not tell its length
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    FakeVideoPlayer *player = show(screen, players, QStringLiteral("live.mp4"));
    QVERIFY(player);
    VideoPlayer::Value v = player->value();
    v.position = 7s;
    player->setValue(v);
    QCOMPARE(screen->playIcon(), PlayIcon::Pause);
    QCOMPARE(screen->playButton()->accessibleName(), QStringLiteral("Pause"));
    QCOMPARE(screen->progressBar()->fraction(), 0.0);
    players.records[0]->commands.clear();
    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    QCOMPARE(screen->playIcon(), PlayIcon::Play);
    QTest::mouseClick(screen->skipForwardButton(), Qt::LeftButton);
    // The forward skip goes to 7 s + 10 s = 17 s. Holding the target at the duration would have
    // sent the stream back to 0.
    QCOMPARE(players.records[0]->commands, (QStringList{QStringLiteral("pause"), QStringLiteral("seek 17000")}));
}

void TestVideoViewer::noSoundOutputIsToldOnce()
{
    // Replaces the check for the whole process; cleanup() puts the usual answer back, even after a
    // failure here.
    SoundOutput::setCheck([] { return false; });
    FakeVideoPlayers players;
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    QVERIFY(show(screen, players, QStringLiteral("first.mp4")));
    QCOMPARE(message(screen), QStringLiteral("No sound output found"));
    pick(screen, m_dir.filePath(QStringLiteral("second.mp4")));
    QTRY_COMPARE(players.count(), 2);
    QVERIFY(players.last()->complete(QStringLiteral("initialize")));
    QTRY_VERIFY(players.last()->value().isPlaying);
    // A second notice would wait in the queue behind the first, so an empty queue shows it was not
    // told again.
    QCOMPARE(screen->plainMessageBar()->queuedCount(), 0);
    // The video plays on.
    expect(screen, false, QStringLiteral("second.mp4"), Content::Picture, true);
    QCOMPARE(screen->playIcon(), PlayIcon::Pause);
}

// Plays a short generated clip with the real player, through its end and once more after a replay.
void TestVideoViewer::realVideoPlaysToItsEnd()
{
    const QString path = generatedVideo(QStringLiteral("generated.mp4"), 45);
    if (path.isEmpty())
        QSKIP("gst-launch-1.0 with openh264enc and mp4mux is needed to make the fixture");
    auto app = makeApp(640, 700);
    VideoViewerScreen *screen = push(*app);
    screen->openFile(path);
    _VideoViewerScreenState *state = screen->state();
    QTRY_VERIFY_WITH_TIMEOUT(state->isReady(), 20000);
    QVERIFY2(message(screen).isEmpty(), qPrintable(message(screen)));
    expect(screen, false, QStringLiteral("generated.mp4"), Content::Picture, true);
    VideoPlayer *player = state->videoPlayer();
    // Confirms that the real player is running; a fake one would make the rest of the test
    // meaningless.
    QVERIFY(qobject_cast<QtVideoPlayer *>(player));
    QCOMPARE(player->value().size, QSize(160, 120));
    // 45 frames at 30 a second are 1.5 s; the margin of 100 ms each way allows for how the
    // container rounds.
    QVERIFY(player->value().duration >= 1400ms && player->value().duration <= 1600ms);
    QTRY_VERIFY_WITH_TIMEOUT(player->value().isPlaying, 10000);
    auto *frames = qobject_cast<VideoFrameWidget *>(player->picture());
    QVERIFY(frames);
    // Playing alone is not enough: decoded frames must also reach the widget.
    QTRY_VERIFY_WITH_TIMEOUT(frames->framesReceived() > 0, 10000);

    // Looping is off: it stops at the end, with the bar full and the replay arrow.
    QTRY_COMPARE_WITH_TIMEOUT(screen->playIcon(), PlayIcon::Replay, 20000);
    QVERIFY(!player->value().isPlaying);
    // Exactly equal, not just close, so that the bar fills completely and the button offers a
    // replay.
    QCOMPARE(player->value().position, player->value().duration);
    QCOMPARE(screen->progressBar()->fraction(), 1.0);

    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(player->value().isPlaying, 10000);
    // Shows that the replay really went back and did not resume at the end.
    QVERIFY(player->value().position < player->value().duration);
    QTRY_COMPARE_WITH_TIMEOUT(screen->playIcon(), PlayIcon::Replay, 20000);
    QVERIFY(message(screen).isEmpty());
}

// The real counterpart of unknownLengthIsNotTheEnd(), with a transport stream in place of a fake
// duration of 0.
void TestVideoViewer::realStreamOfUnknownLengthCanBePaused()
{
    const QString path = generatedVideo(QStringLiteral("stream.ts"), 60, QStringLiteral("mpegtsmux"));
    if (path.isEmpty())
        QSKIP("gst-launch-1.0 with openh264enc and mpegtsmux is needed to make the fixture");
    auto app = makeApp(640, 700);
    VideoViewerScreen *screen = push(*app);
    VideoPlayer *player = openOnTheRealBackEnd(screen, path);
    QVERIFY(player);
    // Waits for a moving position, so that the duration of 0 is read from a running stream and not
    // from one that has yet to start.
    QTRY_VERIFY_WITH_TIMEOUT(player->value().isPlaying && player->value().position > 0ms, 10000);
    QCOMPARE(player->value().duration, 0us); // the stream does not tell its length
    QCOMPARE(screen->playIcon(), PlayIcon::Pause);
    QCOMPARE(screen->progressBar()->fraction(), 0.0);
    QTest::mouseClick(screen->playButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!player->value().isPlaying, 10000);
    QCOMPARE(screen->playIcon(), PlayIcon::Play);
    QVERIFY2(message(screen).isEmpty(), qPrintable(message(screen)));
}

// The degrees are clockwise and apply after the mirroring. The matrix maps x to a·x + c·y and y to
// b·x + d·y, so in the 90 row the stored right direction (1, 0) becomes (0, 1), which is down.
void TestVideoViewer::realTurnedVideoShowsUpright_data()
{
    QTest::addColumn<Matrix>("matrix");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<int>("degrees");
    // MP4 stores the matrix in fixed point: 1.0 is 0x10000 in the first two columns and 0x40000000
    // in the last.
    constexpr qint32 one = 0x10000, w = 0x40000000;
    QTest::newRow("as stored") << Matrix{one, 0, 0, 0, one, 0, 0, 0, w} << false << 0;
    QTest::newRow("90") << Matrix{0, one, 0, -one, 0, 0, 0, 0, w} << false << 90;
    QTest::newRow("180") << Matrix{-one, 0, 0, 0, -one, 0, 0, 0, w} << false << 180;
    QTest::newRow("270") << Matrix{0, -one, 0, one, 0, 0, 0, 0, w} << false << 270;
    QTest::newRow("mirrored") << Matrix{-one, 0, 0, 0, one, 0, 0, 0, w} << true << 0;
    // This matrix swaps x and y. Mirroring takes u to 1 - u, and turning by 270 then gives (v, u),
    // the same swap.
    QTest::newRow("mirrored and turned") << Matrix{0, one, 0, one, 0, 0, 0, 0, w} << true << 270;
}

// Puts different matrices into one and the same clip, then checks the orientation read, the size,
// the widget's shape and finally the colours on screen.
void TestVideoViewer::realTurnedVideoShowsUpright()
{
    QFETCH(Matrix, matrix);
    QFETCH(bool, mirror);
    QFETCH(int, degrees);
    // Encoding is the slow part, so the rows share one clip and only the patched copy is made for
    // each.
    if (m_bars.isEmpty())
        m_bars = generatedVideo(QStringLiteral("bars.mp4"), 30);
    if (m_bars.isEmpty())
        QSKIP("gst-launch-1.0 with openh264enc and mp4mux is needed to make the fixture");
    // The row's name keeps the copies of different rows apart in the shared directory.
    const QString path = withDisplayMatrix(m_bars, QStringLiteral("turned %1.mp4").arg(QTest::currentDataTag()), matrix);
    QVERIFY(!path.isEmpty());
    auto app = makeApp(640, 900);
    VideoViewerScreen *screen = push(*app);
    screen->openFile(path);
    QTRY_VERIFY_WITH_TIMEOUT(screen->state()->isReady(), 20000);
    VideoPlayer *player = screen->state()->videoPlayer();
    auto *frames = qobject_cast<VideoFrameWidget *>(player->picture());
    QVERIFY(frames);
    QTRY_VERIFY_WITH_TIMEOUT(frames->framesReceived() > 0, 10000);
    QTRY_COMPARE(frames->orientation(), (core::image::Orientation{mirror, degrees}));
    // Shown at the turned width and height.
    const bool quarter = degrees % 180 == 90;
    const QSize upright = quarter ? QSize(120, 160) : QSize(160, 120);
    QTRY_COMPARE(player->value().size, upright);
    // The two shapes are 0.75 and 1.33, far enough apart for this margin to absorb rounding to
    // whole pixels.
    QTRY_VERIFY(std::abs(double(frames->width()) / frames->height() - double(upright.width()) / upright.height()) < 0.02);

    // The bars' first (white), middle (green) and last (blue) column land where the mirror and
    // then the turn take them.
    auto shownAt = [mirror, degrees](double u, double v) {
        if (mirror)
            u = 1 - u;
        switch (degrees) {
        case 90: return QPointF(1 - v, u);
        case 180: return QPointF(1 - u, 1 - v);
        case 270: return QPointF(v, 1 - u);
        default: return QPointF(u, v);
        }
    };
    // Frames become pictures on a worker: the first may come a little after the frame.
    QColor white, green, blue;
    // Grabs the widget anew at each try. The colours live outside so that a failure can name the
    // last ones seen.
    auto bars = [&] {
        const QImage image = frames->grab().toImage();
        auto colourAt = [&image](QPointF p) { return image.pixelColor(int(p.x() * image.width()), int(p.y() * image.height())); };
        // The pattern has seven bars side by side: 0.07, 0.5 and 0.93 are about the middles of the
        // first, fourth and seventh. The height of 0.3 stays in the upper part, where the bars
        // are.
        white = colourAt(shownAt(0.07, 0.3));
        green = colourAt(shownAt(0.5, 0.3));
        blue = colourAt(shownAt(0.93, 0.3));
        // Wide limits, since the colours have been through a lossy encoder and a conversion back
        // to RGB.
        return white.green() > 140 && white.blue() > 140 && green.green() > 120 && green.red() < 90 &&
               green.blue() < 90 && blue.green() < 90 && blue.blue() > 120;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(bars(), qPrintable(QStringLiteral("%1 %2 %3").arg(white.name(), green.name(), blue.name())),
                              5000);
}

namespace {
// Counts what the widgets tell assistive technology, in place of the platform's bridge (on
// platforms that have one: the offscreen one has none and sends nothing).
struct AccessibilityEvents {
    // Static because the update handler is a plain function pointer and has no object to keep the
    // count in.
    static inline int count = 0;
    static void seen(QAccessibleEvent *) { ++count; }
};

// Processor time used by the calling thread alone. Decoding on other threads and time spent asleep
// do not count, so the difference of two calls shows how busy the interface thread was.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
} // namespace

// Measures for 3 s of real playback how long events wait, how much processor time the interface
// thread uses and how often assistive technology is told something. It then checks the picture and
// looks up a button as a screen reader would.
void TestVideoViewer::realVideoLeavesTheInterfaceFreeWhilePlaying()
{
    // 30 s of 720p: frames and position reports keep coming for the whole test. Turning such
    // frames into pictures on the interface thread held each assistive lookup until the end.
    const QString path = generatedVideo(QStringLiteral("long.mp4"), 900, QStringLiteral("mp4mux"), {1280, 720});
    if (path.isEmpty())
        QSKIP("gst-launch-1.0 with openh264enc and mp4mux is needed to make the fixture");
    auto app = makeApp(640, 700);
    VideoViewerScreen *screen = push(*app);
    VideoPlayer *player = openOnTheRealBackEnd(screen, path);
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->value().isPlaying, 10000);
    auto *frames = qobject_cast<VideoFrameWidget *>(player->picture());
    QTRY_VERIFY_WITH_TIMEOUT(frames->framesReceived() > 0, 10000);

    // Widgets report changes only while accessibility is active, and without a screen reader
    // nothing else switches it on.
    QAccessible::setActive(true);
    // The handler is global to the process, so the one before it is kept and put back after the
    // measurement.
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(&AccessibilityEvents::seen);
    AccessibilityEvents::count = 0;
    // 3 s of a 30 s clip is a tenth of the bar, so about ten changes are expected if it moves in
    // whole per cents.
    QSignalSpy barValues(screen->progressBar(), &QProgressBar::valueChanged);
    const int framesBefore = frames->framesReceived();
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = threadCpuMs();
    qint64 worstWaitMs = 0;
    QTimer probe; // posts a zero-timer every 50 ms and notes how long it waits for its turn
    connect(&probe, &QTimer::timeout, this, [&] {
        const qint64 posted = clock.elapsed();
        // The zero-timer fires once the events ahead of it are done, so its delay is how long the
        // interface was held up. The posting time is captured by value because it is gone when the
        // outer call returns.
        QTimer::singleShot(0, this, [&, posted] { worstWaitMs = std::max(worstWaitMs, clock.elapsed() - posted); });
    });
    probe.start(50);
    QTest::qWait(3000);
    probe.stop();
    // Measured and not taken as 3, because the wait may run over.
    const double seconds = clock.elapsed() / 1000.0;
    // A fraction of one core: 90 ms of work in 3 s gives 0.03.
    const double interfaceShare = (threadCpuMs() - cpuBefore) / (seconds * 1000);
    QAccessible::installUpdateHandler(previous);

    // About 90 frames are due in 3 s. A stalled video would meet all the limits below without
    // effort, so at least a third must have arrived.
    QVERIFY2(frames->framesReceived() - framesBefore > 30, "the video should be playing while this measures");
    QVERIFY(player->value().isPlaying);
    QVERIFY2(worstWaitMs < 50, qPrintable(QStringLiteral("%1 ms").arg(worstWaitMs)));
    // Frames cost the interface thread a drawing of a ready picture, whatever their size.
    QVERIFY2(interfaceShare < 0.06, qPrintable(QString::number(interfaceShare)));
    // Assistive technology hears of the progress in whole per cents, not at every report.
    QVERIFY2(barValues.count() <= 15, qPrintable(QString::number(barValues.count())));
    // Less than five events a second from all the widgets together, which is under 15 for the
    // whole measurement.
    QVERIFY2(AccessibilityEvents::count / seconds < 5, qPrintable(QString::number(AccessibilityEvents::count)));

    // The picture is the video's: the second of the test pattern's bars is yellow.
    const QImage shown = frames->grab().toImage();
    // Of seven equal bars the second runs from 2/14 to 4/14 of the width, so 3/14 is its middle.
    const QColor yellow = shown.pixelColor(shown.width() * 3 / 14, shown.height() / 3);
    QVERIFY2(yellow.red() > 150 && yellow.green() > 150 && yellow.blue() < 80, qPrintable(yellow.name()));

    // A lookup of the Pause button through the accessibility tree, as a screen reader makes it.
    clock.restart();
    QAccessibleInterface *pause = nullptr;
    // Walks the tree depth first and stops everywhere once the button is found. It is a
    // std::function because a plain lambda could not call itself by name, and a null node simply
    // ends its branch.
    std::function<void(QAccessibleInterface *)> find = [&](QAccessibleInterface *node) {
        for (int i = 0; node && !pause && i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (child && child->text(QAccessible::Name) == QLatin1String("Pause"))
                pause = child;
            else
                find(child);
        }
    };
    find(QAccessible::queryAccessibleInterface(app.get()));
    QVERIFY(pause);
    // A label with the same name would not do: a screen reader needs something it can press.
    QCOMPARE(pause->role(), QAccessible::Button);
    QVERIFY(clock.elapsed() < 1000);
}

// Feeds noise under a video's name to the real player, which has to give up with an error or run
// into its own time limit.
void TestVideoViewer::undecodableFileFailsWithoutHanging()
{
    // A fixed seed makes the same noise on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    std::string bytes(64 * 1024, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    const QString path = writeFile(m_dir, QStringLiteral("noise.mp4"), bytes);
    auto app = makeApp();
    VideoViewerScreen *screen = push(*app);
    screen->openFile(path);
    // Waits longer than the player's own limit for opening, so that an opening ended by that limit
    // still counts as a proper failure.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->state()->isLoading(), QtVideoPlayer::kOpenTimeoutMs + 5000);
    expect(screen, false, QStringLiteral("No video"), Content::Failed, false);
    QVERIFY2(message(screen).startsWith(QStringLiteral("Error loading video: ")), qPrintable(message(screen)));
    // The prefix alone would tell the user nothing, so some reason has to follow it. Its wording
    // comes from the back end and is left open.
    QVERIFY(message(screen).size() > QStringLiteral("Error loading video: ").size());
}

QTEST_MAIN(TestVideoViewer)
#include "tst_video_viewer.moc"
