// The PDF view on a generated 1,000-page document: from the chosen path to page 1 painted
// sharp, End to the last page painted sharp, each beside what QtPdf alone needs to load the
// file and render that page at the same size; the memory of the app and its engine process
// while every page scrolls through the view; and how long a stuck engine keeps the view
// waiting before the banner or a page's note shows; and finding a word: the first match shown
// after the keystroke, and every match counted; a file claiming millions of pages, and a good
// document chosen while another stalls the engine.
#include "ui_bench_main.h"
#include "bench_data_path.h"
#include "../tests/ui/pdf_fixture.h"

#include "my_app.h"
#include "shell/navigation_stack.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/file_preview.h"
#include "kit/find_bar.h"
#include "view/doc/preview/pdf_page_field.h"
#include "view/doc/preview/pdf_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

constexpr int kPages = 1000;

// The stuck-engine figures make the engine hang on command; otherwise those messages cost nothing.
const bool kEngineTestCommands = [] {
    EngineClient::setTestCommandsEnabled(true);
    return true;
}();

// Peak resident memory of the engine process.
double enginePeakRssMegabytes()
{
    EngineClient *client = EngineClient::instance();
    return client && client->engineProcessId() ? peakResidentMiB(client->engineProcessId()) : 0;
}

const QString &documentPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("thousand.pdf"));
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(72);
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSize(11);
        painter.setFont(font);
        for (int i = 0; i < kPages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.drawText(QPointF(60, 80), QStringLiteral("Page %1").arg(i + 1));
            for (int line = 0; line < 40; ++line)
                painter.drawText(QPointF(60, 120 + line * 16),
                                 QStringLiteral("Line %1 of a generated page with ordinary body text.").arg(line + 1));
            painter.fillRect(QRectF(60, 780, 200, 20), QColor::fromHsv((i * 37) % 360, 180, 220));
        }
        return file;
    }();
    return path;
}

struct Viewer {
    std::unique_ptr<MyApp> app;
    PdfViewerScreen *screen = nullptr;
};

Viewer makeViewer()
{
    Viewer v;
    v.app = std::make_unique<MyApp>();
    v.app->stack()->setAnimationsEnabled(false);
    v.app->resize(1280, 800);
    v.app->show();
    v.app->stack()->pushScreen<PdfViewerScreen>([] { return new PdfViewerScreen; });
    v.screen = qobject_cast<PdfViewerScreen *>(v.app->stack()->top());
    QCoreApplication::processEvents();
    return v;
}

void waitIdle(int ms) { runEventsUntil([] { return false; }, ms); }

// Runs the event loop until the view paints with every page in view sharp and still.
bool waitSharpPaint(PdfView *view, int timeoutMs = 20000)
{
    bool done = false;
    auto connection = QObject::connect(view, &PdfView::painted, [&](bool sharp) {
        if (sharp && !view->isAnimating())
            done = true;
    });
    runEventsUntil([&] { return done; }, timeoutMs);
    QObject::disconnect(connection);
    return done;
}

QSize renderSize(const PdfView *view, int page)
{
    const double scale = view->viewport().zoom * view->devicePixelRatioF();
    const auto rect = view->pageLayout().pageRect(page);
    return {int(std::lround(rect.width * scale)), int(std::lround(rect.height * scale))};
}

void BM_QtPdfAloneLoadAndRenderPage(benchmark::State &state, int page)
{
    documentPath();
    Viewer v = makeViewer();
    v.screen->openFile(documentPath());
    PdfView *view = v.screen->preview()->pdfView();
    waitSharpPaint(view);
    const QSize size = renderSize(view, 0);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QPdfDocument document;
        document.load(documentPath());
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        benchmark::DoNotOptimize(document.render(page < 0 ? document.pageCount() - 1 : page, size, options));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_PathToPage1PaintedSharp(benchmark::State &state)
{
    documentPath();
    for (auto _ : state) {
        Viewer v = makeViewer();
        // A user takes at least this long to choose the file; the engine starts meanwhile.
        waitIdle(500);
        const auto start = std::chrono::steady_clock::now();
        v.screen->openFile(documentPath());
        if (!waitSharpPaint(v.screen->preview()->pdfView()))
            state.SkipWithError("page 1 never painted sharp");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_EndToLastPagePaintedSharp(benchmark::State &state)
{
    double renderedTotalMs = 0;
    for (auto _ : state) {
        Viewer v = makeViewer();
        v.screen->openFile(documentPath());
        PdfView *view = v.screen->preview()->pdfView();
        waitSharpPaint(view);
        // Wait until every page size is known, as a reader pressing End later would find it.
        runEventsUntil([&] { return !view->isAnimating(); }, 20000);
        waitIdle(1000);
        double renderedMs = 0;
        const auto start = std::chrono::steady_clock::now();
        auto connection = QObject::connect(view, &PdfView::pageRendered, [&](int page) {
            if (page == kPages - 1 && renderedMs == 0)
                renderedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        });
        view->act(PdfKeyAction::LastPage);
        if (!waitSharpPaint(view) || view->currentPage() != kPages)
            state.SkipWithError("the last page never painted sharp");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        QObject::disconnect(connection);
        // The move itself is a 100 ms animation; the page's rendering is ready long before it ends.
        renderedTotalMs += renderedMs;
    }
    state.counters["last_page_rendered_ms"] = renderedTotalMs / double(state.iterations());
}

void BM_ScrollEveryPage(benchmark::State &state)
{
    for (auto _ : state) {
        Viewer v = makeViewer();
        v.screen->openFile(documentPath());
        PdfView *view = v.screen->preview()->pdfView();
        waitSharpPaint(view);
        const double pagePixels = (842 + 32) * view->viewport().zoom;
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        const int notches = int(pagePixels / (0.2 * QApplication::wheelScrollLines() * 20));
        double peakCache = 0;
        const auto start = std::chrono::steady_clock::now();
        while (view->currentPage() < kPages) {
            QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
            view->repaint();
            QCoreApplication::processEvents();
            peakCache = std::max(peakCache, double(view->cache().bytes()));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["peak_cache_MB"] = peakCache / (1024 * 1024);
    }
    const double app = benchdata::peakRssMegabytes();
    const double engine = enginePeakRssMegabytes();
    state.counters["peak_rss_MB"] = app;
    state.counters["engine_peak_rss_MB"] = engine;
    state.counters["app_plus_engine_MB"] = app + engine;
}

// From the request whose unit stalls the engine to what the view shows for it: the banner for
// an opening, the note on the sheet for a page. The product's stall limit is 5 s.
void BM_StuckEngineToShown(benchmark::State &state, bool opening)
{
    Q_UNUSED(kEngineTestCommands)
    const QString small = [] {
        static QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("small.pdf"));
        QPdfWriter writer(file);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Page 1"));
        return file;
    }();
    for (auto _ : state) {
        Viewer v = makeViewer();
        EngineClient *client = EngineClient::instance();
        client->warmUp();
        client->sendTestCommand(core::engine::TestAction::Stall,
                                core::engine::stallArgument(opening ? core::engine::WorkKind::Open
                                                                    : core::engine::WorkKind::Render));
        const auto start = std::chrono::steady_clock::now();
        v.screen->openFile(small);
        PdfView *view = v.screen->preview()->pdfView();
        const auto shown = [&] { return opening ? view->state() == PdfView::State::Failed : view->isPageFailed(0); };
        runEventsUntil(shown, 20000);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!shown())
            state.SkipWithError("nothing shown for the stuck engine");
    }
    state.counters["stall_limit_ms"] = EngineClient::stallLimitMs();
}

// A 2.6 KB file whose page tree claims 8,388,608 pages: from the chosen path to page 1 painted
// sharp, and the engine's memory once it has read what it reads ahead of such a document.
void BM_ClaimedMillionsOfPagesToPage1(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("claims.pdf"));
    if (!pdf_fixture::writeBytes(path, pdf_fixture::claimedPages(23)))
        state.SkipWithError("cannot write the file");
    for (auto _ : state) {
        Viewer v = makeViewer();
        waitIdle(500);
        const auto start = std::chrono::steady_clock::now();
        v.screen->openFile(path);
        if (!waitSharpPaint(v.screen->preview()->pdfView()))
            state.SkipWithError("page 1 never painted sharp");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        waitIdle(3000);
        state.counters["engine_peak_rss_MB"] = enginePeakRssMegabytes();
    }
}

// A document whose opening stalls the engine, then a good one chosen in its place: from the new
// engine being up to the good one's page 1 painted sharp.
void BM_GoodDocumentAfterAStall(benchmark::State &state)
{
    Q_UNUSED(kEngineTestCommands)
    for (auto _ : state) {
        Viewer v = makeViewer();
        EngineClient *client = EngineClient::instance();
        client->warmUp();
        waitIdle(300);
        client->sendTestCommand(core::engine::TestAction::Stall, core::engine::stallArgument(core::engine::WorkKind::Open));
        v.screen->openFile(documentPath());
        waitIdle(1000);
        std::chrono::steady_clock::time_point engineUp;
        bool up = false;
        auto connection = QObject::connect(client, &EngineClient::engineStarted, [&] {
            engineUp = std::chrono::steady_clock::now();
            up = true;
        });
        // The same path would change nothing: the good document is a copy.
        static const QString copy = [] {
            const QString file = QFileInfo(documentPath()).dir().filePath(QStringLiteral("copy.pdf"));
            QFile::copy(documentPath(), file);
            return file;
        }();
        v.screen->openFile(copy);
        const bool shown = waitSharpPaint(v.screen->preview()->pdfView(), 20000);
        QObject::disconnect(connection);
        if (!shown || !up)
            state.SkipWithError("the good document never showed after a new engine");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - engineUp).count());
    }
    state.counters["stall_limit_ms"] = EngineClient::stallLimitMs();
}

// From page 500 with the find field just opened, the word is set in one keystroke (keyMs 0) or
// typed a key every keyMs. The iteration's time runs from the last keystroke until the first
// match is current and the view heads for it; all_counted_ms until every page was searched.
// Typed, the earlier keystrokes' searches and the read-ahead have read pages by then; in one
// keystroke right away little of the document's text has been read before. `readingMs`: how
// long the reader looks at page 500 before opening the find field.
void findFirstMatchAndCountAll(benchmark::State &state, const QString &word, int keyMs, int readingMs = 0)
{
    double allMs = 0;
    double matches = 0;
    for (auto _ : state) {
        Viewer v = makeViewer();
        v.screen->openFile(documentPath());
        PdfView *view = v.screen->preview()->pdfView();
        waitSharpPaint(view);
        view->openPageField();
        view->pageField()->setText(QStringLiteral("500"));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(view->pageField(), &enter);
        waitSharpPaint(view);
        if (readingMs > 0)
            waitIdle(readingMs);
        view->openFind();
        for (qsizetype i = keyMs > 0 ? 1 : word.size(); i <= word.size(); ++i) {
            if (keyMs > 0)
                waitIdle(keyMs);
            view->findBar()->field()->setText(word.left(i));
        }
        double firstMs = 0;
        const auto start = std::chrono::steady_clock::now();
        const auto sinceStart = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        const auto noteFirst = [&] {
            if (firstMs == 0 && view->currentMatch() >= 0)
                firstMs = sinceStart();
        };
        runEventsUntil([&] {
            noteFirst();
            return view->isSearchDone();
        }, 30000);
        noteFirst();
        if (!view->isSearchDone() || view->matches().empty())
            state.SkipWithError("the search did not finish");
        allMs += sinceStart();
        matches = double(view->matches().size());
        state.SetIterationTime(firstMs / 1000.0);
    }
    state.counters["all_counted_ms"] = allMs / double(state.iterations());
    state.counters["matches"] = matches;
}

} // namespace

void BM_FindFirstMatchAndCountAll(benchmark::State &state, const QString &word)
{
    findFirstMatchAndCountAll(state, word, 0);
}

// As a user types: a key every 150 ms.
void BM_FindTypedFirstMatchAndCountAll(benchmark::State &state, const QString &word)
{
    findFirstMatchAndCountAll(state, word, 150);
}

void BM_FindAfterReadingFirstMatchAndCountAll(benchmark::State &state, const QString &word)
{
    findFirstMatchAndCountAll(state, word, 0, 3000);
}

BENCHMARK_CAPTURE(BM_QtPdfAloneLoadAndRenderPage, page1, 0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PathToPage1PaintedSharp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_QtPdfAloneLoadAndRenderPage, lastPage, -1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EndToLastPagePaintedSharp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollEveryPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_FindFirstMatchAndCountAll, onePage, QStringLiteral("Page 777"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FindFirstMatchAndCountAll, everyLine, QStringLiteral("ordinary"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FindTypedFirstMatchAndCountAll, onePage, QStringLiteral("Page 777"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FindTypedFirstMatchAndCountAll, everyLine, QStringLiteral("ordinary"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_FindAfterReadingFirstMatchAndCountAll, onePage, QStringLiteral("Page 777"))->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClaimedMillionsOfPagesToPage1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GoodDocumentAfterAStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StuckEngineToShown, openingToBanner, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_StuckEngineToShown, pageToNote, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
