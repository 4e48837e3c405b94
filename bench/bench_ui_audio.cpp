// The audio viewer: from a chosen local MP3 to the player reporting the playing state (a new
// player, and a second file on a player already playing), and the bar display's frame at
// 800 x 220 while playing (new targets, glide and paint), with its share of one core at 60 fps,
// and the whole screen's share of a core over 10 s, playing and paused, with a stand-in player.
#include "ui_bench_main.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/doc_viewer/audio_player.h"
#include "view/doc/media/wave_animation.h"
#include "view/doc/media/wave_visualizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QEventLoop>
#include <chrono>
#include <ctime>
#include <memory>

namespace {

// A few seconds of tone as MP3, made once by GStreamer's command-line tool; empty without it.
QString mp3Path(int index)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone%1.mp3").arg(index));
    if (QFile::exists(path))
        return path;
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty())
        return {};
    QProcess process;
    process.start(gst, {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=400"),
                        QStringLiteral("freq=%1").arg(330 + 110 * index), QStringLiteral("!"), QStringLiteral("audioconvert"),
                        QStringLiteral("!"), QStringLiteral("lamemp3enc"), QStringLiteral("!"), QStringLiteral("filesink"),
                        QStringLiteral("location=") + path});
    process.waitForFinished(60000);
    return QFile::exists(path) ? path : QString();
}

// Spins the event loop until `done` or 10 s; false on time-out.
template <class F>
bool spinUntil(F done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 2);
    return done();
}

void BM_ChosenPathToPlaying(benchmark::State &state)
{
    const QString path = mp3Path(0);
    if (path.isEmpty()) {
        state.SkipWithError("gst-launch-1.0 could not make the MP3");
        return;
    }
    for (auto _ : state) {
        // The player is made with the screen, before the file is chosen.
        auto controller = std::make_unique<AudioController>();
        controller->onInit();
        const auto start = std::chrono::steady_clock::now();
        controller->openAudio(path);
        const bool playing = spinUntil([&] { return controller->isPlaying(); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!playing)
            state.SkipWithError("never reported playing");
        controller->onClose();
    }
}

void BM_SecondFileToPlaying(benchmark::State &state)
{
    const QString first = mp3Path(0);
    const QString second = mp3Path(1);
    if (first.isEmpty() || second.isEmpty()) {
        state.SkipWithError("gst-launch-1.0 could not make the MP3");
        return;
    }
    for (auto _ : state) {
        auto controller = std::make_unique<AudioController>();
        controller->onInit();
        controller->openAudio(first);
        if (!spinUntil([&] { return controller->isPlaying() && !controller->isLoading(); })) {
            state.SkipWithError("the first file never played");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        controller->openAudio(second);
        // The pick stops the first file, so playing again means the second one plays.
        spinUntil([&] { return !controller->isPlaying(); });
        const bool playing = spinUntil([&] { return controller->isPlaying(); });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!playing)
            state.SkipWithError("never reported playing");
        controller->onClose();
    }
}

void BM_WaveFrame800x220(benchmark::State &state)
{
    WaveVisualizer wave(nullptr, true, QColor::fromRgba(0xDD000000));
    wave.setAttribute(Qt::WA_DontShowOnScreen);
    wave.resize(800, 220);
    wave.show();
    QImage target(800, 220, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    double nowMs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // One frame of the 60 fps animation: new targets, the glide, then the paint.
        nowMs += 1000.0 / 60;
        wave.advance(core::audio::waveValue(nowMs), nowMs);
        wave.render(&target); // the window background first, as the screen has it
        benchmark::DoNotOptimize(target.constBits());
    }
    const double perFrame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                            double(std::max<benchmark::IterationCount>(1, state.iterations()));
    // Per cent of one core if every one of 60 frames a second took what one frame took here (wall clock).
    state.counters["core_percent_at_60fps"] = perFrame * 60 * 100;
}

// A player that answers at once and, while playing, reports its position ten times a second
// as the media back end does; it costs the process nothing else.
class StandInPlayer : public AudioPlayer
{
public:
    StandInPlayer()
    {
        m_ticks.setInterval(100);
        QObject::connect(&m_ticks, &QTimer::timeout, this, [this] {
            m_position += std::chrono::milliseconds(100);
            emit positionChanged(m_position);
        });
    }
    void setSource(const QString &, Done done) override { later(done); }
    void play(const QString &, std::optional<Micros>, Done done) override { setPlaying(true, done); }
    void resume(Done done) override { setPlaying(true, done); }
    void pause(Done done) override { setPlaying(false, done); }
    void stop(Done done) override { setPlaying(false, done); }
    void seek(Micros, Done done) override { later(done); }
    void setPlaybackRate(double, Done done) override { later(done); }
    void setEndMode(EndMode, Done done) override { later(done); }
    void setVolume(double, Done done) override { later(done); }
    void release(Done done) override { setPlaying(false, done); }

private:
    void later(const Done &done)
    {
        QTimer::singleShot(0, this, [done] { done({}); });
    }
    void setPlaying(bool playing, const Done &done)
    {
        if (playing) {
            emit durationChanged(std::chrono::minutes(3));
            m_ticks.start();
        } else {
            m_ticks.stop();
        }
        later(done);
        emit stateChanged(playing ? State::Playing : State::Paused);
    }
    QTimer m_ticks;
    Micros m_position{0};
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The audio screen in an 800 x 700 window on the offscreen platform, for 10 s of its event
// loop: the share of one core the whole process used (every thread), and the wave's frame rate.
void BM_AudioScreenCpu(benchmark::State &state)
{
    const bool playing = state.range(0) != 0;
    AudioController::setPlayerFactory([] { return new StandInPlayer; });
    MyApp app;
    app.stack()->setAnimationsEnabled(false);
    app.resize(800, 700);
    app.show();
    app.stack()->pushScreen<AudioViewerScreen>([] { return new AudioViewerScreen; });
    auto *screen = qobject_cast<AudioViewerScreen *>(app.stack()->top());
    AudioController *controller = screen->controller();
    controller->openAudio(QStringLiteral("/music/tone.mp3"));
    runEventsUntil([&] { return !controller->isLoading() && controller->isPlaying(); }, 5000);
    if (!playing) {
        controller->playPause();
        runEventsUntil([&] { return !controller->isPlaying(); }, 5000);
    }
    if (!screen->waveAnimation() || controller->isPlaying() != playing) {
        state.SkipWithError("the screen never reached the state to measure");
        AudioController::setPlayerFactory({});
        return;
    }
    int frames = 0;
    QObject::connect(screen->waveAnimation(), &WaveAnimation::valueChanged, [&frames] { ++frames; });
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit); // settles first
    loop.exec();
    double cpu = 0, wall = 0;
    frames = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += processCpuSeconds() - cpuStart;
        wall += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["core_percent"] = wall > 0 ? cpu / wall * 100 : 0;
    state.counters["frames_per_second"] = wall > 0 ? frames / wall : 0;
    AudioController::setPlayerFactory({});
}

} // namespace

BENCHMARK(BM_AudioScreenCpu)->ArgName("playing")->Arg(1)->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ChosenPathToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SecondFileToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WaveFrame800x220)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
