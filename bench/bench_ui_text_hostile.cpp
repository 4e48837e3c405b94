// The text viewer on hostile files, in the app at 1280x720 offscreen: 50 MB of Base64 on one
// line, 12 MB of emphasis markers, 3 MB of "[", and Markdown whose picture is a named
// pipe that nothing writes to. For each: the time from the open to the first painted screen,
// the longest step of the event loop while it loads and through a few zoom steps (from the
// gaps between the beats of a 2 ms timer), the longest zoom step itself, and the process's
// peak resident memory over the case.
#include "ui_bench_main.h"
#include "my_app.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/text_viewer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kLoadTimeoutMs = 180'000;
constexpr int kSettleMs = 1500; // the event loop runs this long after the first screen and each zoom
constexpr int kBeatMs = 2;

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

// The longest time the interface thread went without serving a 2 ms timer.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_beat.setTimerType(Qt::PreciseTimer);
        m_beat.start(kBeatMs);
        m_clock.start();
        QObject::connect(&m_beat, &QTimer::timeout, [this] {
            const double now = msSince(m_clock);
            m_longest = std::max(m_longest, now - m_last - kBeatMs);
            m_last = now;
        });
    }
    [[nodiscard]] double longestMs() const { return std::max(0.0, m_longest); }

private:
    QTimer m_beat;
    QElapsedTimer m_clock;
    double m_last = 0, m_longest = 0;
};

// A reader that opened the pipe would wait for a writer for ever; so that the run ends even
// then, a writer comes after `delayMs`, writes nothing and leaves, as often as a reader waits.
// How often it found one is reported: the viewer should never open the pipe at all.
class LatePipeWriter
{
public:
    LatePipeWriter(QString path, int delayMs)
        : m_thread([this, path = path.toStdString(), delayMs] {
              const auto start = std::chrono::steady_clock::now();
              while (!m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(delayMs))
                      continue;
                  // Succeeds only while a reader waits.
                  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ++released;
                      ::close(fd);
                  }
              }
          })
    {
    }
    ~LatePipeWriter()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> released = 0;

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString writeFile(const QString &name, const std::string &bytes)
{
    const QString path = folder().filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

// Base64 as in an embedded file: no line break and no space, so no line may wrap at a word.
std::string oneLine(std::size_t size)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::mt19937 random(7);
    std::string text(size, 'A');
    for (char &c : text)
        c = kAlphabet[random() % 64];
    return text;
}

// Emphasis markers of both kinds, in runs of one to three, around single letters.
std::string emphasisMarkers(std::size_t size)
{
    static const char *const kPieces[] = {"*", "_", "**", "__", "***", "a", "b", " ", "*a", "_b", "a*", "b_"};
    std::mt19937 random(11);
    std::string text;
    text.reserve(size + 8);
    while (text.size() < size)
        text += kPieces[random() % std::size(kPieces)];
    return text + "\n";
}

struct Figures {
    double firstScreen = -1, longestStep = 0, longestZoom = 0, peak = 0;
};

void paint(QWidget *widget)
{
    QImage frame(widget->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    widget->render(&painter);
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    runEventsUntil([&] { return clock.elapsed() >= ms; }, ms + 1000);
}

Figures openAndZoom(const QString &path)
{
    MyApp app;
    app.stack()->setAnimationsEnabled(false);
    app.resize(1280, 720);
    app.setAttribute(Qt::WA_DontShowOnScreen);
    app.show();
    app.stack()->pushScreen<TextFileViewerScreen>([] { return new TextFileViewerScreen; });
    auto *screen = qobject_cast<TextFileViewerScreen *>(app.stack()->top());
    QCoreApplication::processEvents();

    Figures figures;
    resetPeakResident();
    LoopWatch watch;
    bool finished = false;
    QObject::connect(screen, &TextFileViewerScreen::fileLoadFinished, screen, [&] { finished = true; });
    QElapsedTimer clock;
    clock.start();
    screen->openFile(path);
    if (!runEventsUntil([&] { return finished; }, kLoadTimeoutMs) || !screen->bodyWidget())
        return figures;
    paint(screen->bodyWidget());
    figures.firstScreen = msSince(clock);
    settle(kSettleMs);
    // Up to the largest scale, and back.
    for (const double factor : {1.5, 2.0, 0.5}) {
        QElapsedTimer zoom;
        zoom.start();
        screen->pinchStarted();
        screen->pinchChanged(factor);
        paint(screen->bodyWidget());
        figures.longestZoom = std::max(figures.longestZoom, msSince(zoom));
        settle(kSettleMs);
    }
    figures.longestStep = watch.longestMs();
    figures.peak = peakResidentMiB();
    return figures;
}

void report(benchmark::State &state, const Figures &figures)
{
    if (figures.firstScreen < 0) {
        state.SkipWithError("never shown");
        return;
    }
    state.SetIterationTime(figures.firstScreen / 1e3);
    state.counters["longest_step_ms"] = figures.longestStep;
    state.counters["zoom_step_ms"] = figures.longestZoom;
    state.counters["peak_MiB"] = figures.peak;
}

void BM_PlainOneLine50MB(benchmark::State &state)
{
    const QString path = writeFile(QStringLiteral("one-line.txt"), oneLine(50'000'000));
    for (auto _ : state)
        report(state, openAndZoom(path));
}
BENCHMARK(BM_PlainOneLine50MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarkdownEmphasis12MB(benchmark::State &state)
{
    const QString path = writeFile(QStringLiteral("emphasis.md"), emphasisMarkers(12'000'000));
    for (auto _ : state)
        report(state, openAndZoom(path));
}
BENCHMARK(BM_MarkdownEmphasis12MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarkdownBrackets3MB(benchmark::State &state)
{
    const QString path = writeFile(QStringLiteral("brackets.md"), std::string(3'000'000, '[') + "\n");
    for (auto _ : state)
        report(state, openAndZoom(path));
}
BENCHMARK(BM_MarkdownBrackets3MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MarkdownPictureIsAPipe(benchmark::State &state)
{
    const QString pipe = folder().filePath(QStringLiteral("pipe.png"));
    ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
    std::string md = "# Pictures\n\nBefore ![x](" + pipe.toStdString() + ") after.\n\n";
    for (int i = 0; i < 200; ++i)
        md += "A paragraph of text that runs on for a while, so that it wraps at the larger scales.\n\n";
    const QString path = writeFile(QStringLiteral("pipe.md"), md);
    for (auto _ : state) {
        const LatePipeWriter writer(pipe, 10'000);
        report(state, openAndZoom(path));
        state.counters["pipe_opened"] = writer.released.load();
    }
}
BENCHMARK(BM_MarkdownPictureIsAPipe)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
