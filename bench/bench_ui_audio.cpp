// The audio viewer: from a chosen local MP3 to the player reporting the playing state (a new
// player, and a second file on a player already playing), and the bar display's frame at
// 800 x 220 while playing (new targets, glide and paint), with its share of one core at 60 fps.
#include "ui_bench_main.h"
#include "view/doc/doc_viewer/audio_controller.h"
#include "view/doc/media/wave_visualizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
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

} // namespace

BENCHMARK(BM_ChosenPathToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SecondFileToPlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WaveFrame800x220)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
