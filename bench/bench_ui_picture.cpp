// A 12-megapixel JPEG from the picked path to the picture painted in the image viewer, beside
// libjpeg-turbo's djpeg decoding the same file as a whole process (when djpeg is installed).
#include "ui_bench_main.h"
#include "my_app.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/image_viewer.h"
#include "view/doc/preview/file_preview.h"
#include "render/picture_decoder.h"
#include "view/doc/preview/picture_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

// Both statics are built on the first call, so that call also pays for drawing and encoding the
// picture; later calls return the same path. The directory is declared before the path because the
// lambda writes into it, and it lives until the program exits.
const QString &photoPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        // Photo-like content: smooth gradients with fine noise, so the JPEG is of ordinary size.
        QImage image(4000, 3000, QImage::Format_RGB32);
        // The fixed seed gives the same noise, and so the same pixels to encode, in every run.
        QRandomGenerator random(12);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int n = int(random.bounded(24));
                // One noise value shifts all three channels together. Each gradient peaks at 249
                // (3999 / 16, 2999 / 12, 6998 / 28), so noise of 23 gives 272, which the mask
                // wraps to 16 rather than letting it spill into the next channel.
                line[x] = qRgb((x / 16 + n) & 0xFF, (y / 12 + n) & 0xFF, ((x + y) / 28 + n) & 0xFF);
            }
        }
        const QString file = dir.filePath(QStringLiteral("photo.jpg"));
        QImageWriter writer(file, "jpeg");
        writer.setQuality(90);
        writer.write(image);
        return file;
    }();
    return path;
}

void BM_DjpegDecode(benchmark::State &state)
{
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    if (djpeg.isEmpty()) {
        state.SkipWithError("djpeg is not installed (libjpeg-turbo-progs)");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(djpeg, {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), photoPath()});
        // -1 removes QProcess's default 30-second limit, so a slow decode is waited for to its
        // end.
        process.waitForFinished(-1);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_QtDecodeAlone(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePicture(photoPath()));
}

// Each iteration builds a new app and screen before the clock starts, so only opening, decoding
// and painting are timed.
void BM_PickToPainted(benchmark::State &state)
{
    // Creates the file up front, keeping its generation out of the first iteration's time.
    photoPath();
    for (auto _ : state) {
        MyApp app;
        app.stack()->setAnimationsEnabled(false);
        app.resize(1280, 800);
        app.show();
        app.stack()->pushScreen<ImageViewerScreen>([] { return new ImageViewerScreen; });
        auto *screen = qobject_cast<ImageViewerScreen *>(app.stack()->top());
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        screen->openFile(photoPath());
        PictureView *view = screen->preview()->pictureView();
        bool painted = false;
        // Paints without the picture leave the flag false; once set, a later one cannot clear it.
        QObject::connect(view, &PictureView::painted, [&](bool withPicture) { painted = painted || withPicture; });
        runEventsUntil([&] { return painted; }, 20000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!painted)
            state.SkipWithError("never painted");
    }
}

} // namespace

BENCHMARK(BM_DjpegDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// No manual time here: the body never sets an iteration time, so the library's own clock measures
// the loop.
BENCHMARK(BM_QtDecodeAlone)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PickToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
