// A generated local MP4 from the chosen path to the player reporting that it plays, in the
// video viewer; beside a bare QMediaPlayer doing the same (the floor the back end sets).
// The first opening in a process also loads the media back end: it is counted apart as cold_ms
// (meaningful for whichever benchmark runs first; run one alone with --benchmark_filter).
#include "ui_bench_main.h"
#include "my_app.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/video_player_view.h"
#include "view/doc/media/video_player_interface.h"

#include <QAudioOutput>
#include <QElapsedTimer>
#include <QMediaPlayer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVideoSink>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr int kWaitMs = 20000;

// 2 s of 640x360 H.264 at 30 frames a second; empty when GStreamer's tool cannot make it.
const QString &videoPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
        if (tool.isEmpty())
            return QString();
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        const QString pipeline = QStringLiteral("-q videotestsrc num-buffers=60 ! video/x-raw,width=640,height=360,framerate=30/1 "
                                                "! videoconvert ! openh264enc ! h264parse ! mp4mux ! filesink location=%1")
                                     .arg(file);
        QProcess process;
        process.start(tool, pipeline.split(QLatin1Char(' ')));
        return process.waitForFinished(60000) && process.exitCode() == 0 ? file : QString();
    }();
    return path;
}

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return done();
}

// One opening in the viewer; returns seconds, or a negative value when it never played.
double pickToPlaying()
{
    MyApp app;
    app.stack()->setAnimationsEnabled(false);
    app.resize(1280, 800);
    app.show();
    app.stack()->pushScreen<VideoViewerScreen>([] { return new VideoViewerScreen; });
    auto *screen = qobject_cast<VideoViewerScreen *>(app.stack()->top());
    QCoreApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    screen->openFile(videoPath());
    _VideoViewerScreenState *state = screen->state();
    const bool playing = waitFor([state] { return state->videoPlayer() && state->videoPlayer()->value().isPlaying; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return playing ? seconds : -1;
}

void BM_PickToPlaying(benchmark::State &state)
{
    if (videoPath().isEmpty()) {
        state.SkipWithError("gst-launch-1.0 with openh264enc and mp4mux is needed to make the input");
        return;
    }
    static const double cold = pickToPlaying();
    state.counters["cold_ms"] = cold * 1000;
    for (auto _ : state) {
        const double seconds = pickToPlaying();
        if (seconds < 0) {
            state.SkipWithError("never played");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The same with a bare QMediaPlayer, its sound output and a video sink.
double bareToPlaying()
{
    const auto start = std::chrono::steady_clock::now();
    QMediaPlayer player;
    QAudioOutput audio;
    QVideoSink sink;
    player.setAudioOutput(&audio);
    player.setVideoSink(&sink);
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &player, [&player](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia)
            player.play();
    });
    player.setSource(QUrl::fromLocalFile(videoPath()));
    const bool playing = waitFor([&player] { return player.playbackState() == QMediaPlayer::PlayingState; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return playing ? seconds : -1;
}

void BM_QMediaPlayerAlone(benchmark::State &state)
{
    if (videoPath().isEmpty()) {
        state.SkipWithError("gst-launch-1.0 with openh264enc and mp4mux is needed to make the input");
        return;
    }
    static const double cold = bareToPlaying();
    state.counters["cold_ms"] = cold * 1000;
    for (auto _ : state) {
        const double seconds = bareToPlaying();
        if (seconds < 0) {
            state.SkipWithError("never played");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

} // namespace

BENCHMARK(BM_PickToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_QMediaPlayerAlone)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
