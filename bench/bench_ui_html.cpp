// The text viewer's HTML body on hostile documents, through the real screen at 1280x720
// offscreen: from openFile (read, cut into pieces and pictures decoded on a worker) to the
// first painted screen; the longest single step of the event loop from openFile until every
// piece is measured, and through three zoom steps after; the peak memory of the process
// while it shows the file.
#include "ui_bench_main.h"
#include "view/doc/doc_viewer/text_viewer.h"
#include "view/doc/text/text_blocks_view.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <fstream>

namespace {

// Generates an HTML document of a chosen shape, opens it in the text viewer screen and records how
// quickly it appears and how long the event loop is held up. The benchmark argument selects both
// the document and its label. The order of the run is fixed: load, fetch the body widget, paint,
// wait for measuring to end, then zoom. Waiting is done by one helper that pumps events and
// returns the longest pass, so loading and zooming are judged by the same yardstick.
std::string repeated(const std::string &part, int times)
{
    std::string out;
    out.reserve(part.size() * std::size_t(times));
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

std::string document(int shape)
{
    switch (shape) {
    case 0: return repeated("<div>a\n", 100'000) + repeated("</div>", 100'000);       // 1.1 MB
    case 1: return repeated("<table><tr><td>cell ", 3'000) + repeated("</td></tr></table>", 3'000);
    case 2: return repeated("<ul><li>item\n", 20'000) + repeated("</li></ul>", 20'000);
    case 3: { // a web page: 200 KB of style sheets, of which a few dozen rules reach each piece
        std::string css = "<style>";
        for (int i = 0; css.size() < 200'000; ++i)
            css += ".c" + std::to_string(i) + " > p.k" + std::to_string(i) + " a:hover, #x" + std::to_string(i) +
                   " { color: #123; margin: 0 4px }\n";
        std::string body;
        // Paragraph 57 gets classes c7 and k7, so the only rule naming its classes is number 7;
        // rules from 50 up name classes no element has.
        for (int i = 0; body.size() < 2'000'000; ++i)
            body += "<div class=c" + std::to_string(i % 50) + "><p class=k" + std::to_string(i % 50) + ">Paragraph " +
                    std::to_string(i) + " with <a href=#x>a link</a> and some words that run on for a while.</p></div>\n";
        return "<html><head>" + css + "</style></head><body>" + body + "</body></html>";
    }
    case 4: { // a sheet of thousands of rules that all reach every link
        std::string css = "<style>";
        for (int i = 0; css.size() < 200'000; ++i)
            css += ".c" + std::to_string(i) + " > p a:hover { color: #123; margin: 0 4px }\n";
        std::string body;
        for (int i = 0; body.size() < 2'000'000; ++i)
            body += "<p>Paragraph " + std::to_string(i) + " with <a href=#x>a link</a> and words that run on.</p>\n";
        return "<html><head>" + css + "</style></head><body>" + body + "</body></html>";
    }
    default: {
        std::string rows = "<table border=1>";
        // 20,000 rows of 20 make 400,000 cells, each with its own text, such as r3c7.
        for (int r = 0; r < 20'000; ++r) {
            rows += "<tr>";
            for (int c = 0; c < 20; ++c)
                rows += "<td>r" + std::to_string(r) + "c" + std::to_string(c) + "</td>";
            rows += "</tr>\n";
        }
        return rows + "</table>";
    }
    }
}

// Indexed by the same argument as the cases of document(); the last name belongs to its default
// case.
const char *const kShapeNames[] = {"100k nested divs", "3k nested tables", "20k nested lists", "styled page 2 MB",
                                   "rules that all reach every link", "table 20k x 20"};

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Renders straight into an image, so the paint has finished when this returns and the caller can
// read the clock.
void paint(QWidget &widget)
{
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    widget.render(&painter);
}

// Runs the event loop until `done`, timing each step; the longest.
double longestStepUntil(const std::function<bool()> &done, int timeoutMs)
{
    // WaitForMoreEvents sleeps until something arrives. The 5 ms timer wakes it, so `done` and the
    // time-out are still checked when nothing else happens; an idle step can therefore last about
    // 5 ms.
    QTimer heartbeat;
    heartbeat.start(5);
    QElapsedTimer all;
    all.start();
    double longest = 0;
    // The time-out is tested between steps and is not reported, so a caller that must know checks
    // its own condition afterwards.
    while (!done() && all.elapsed() < timeoutMs) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, msSince(step));
    }
    return longest;
}

void BM_HostileHtml(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hostile.html"));
    {
        // The inner scope closes the stream, so the whole document is on disk before the screen
        // opens it.
        std::ofstream out(path.toStdString(), std::ios::binary);
        out << document(int(state.range(0)));
    }
    state.SetLabel(kShapeNames[state.range(0)]);
    for (auto _ : state) {
        resetPeakResident();
        TextFileViewerScreen screen;
        screen.resize(1280, 720);
        screen.setAttribute(Qt::WA_DontShowOnScreen);
        screen.show();
        bool finished = false;
        // Connected before openFile, so the signal is caught even if it comes early.
        QObject::connect(&screen, &TextFileViewerScreen::fileLoadFinished, [&finished] { finished = true; });
        QElapsedTimer clock;
        clock.start();
        screen.openFile(path);
        double longest = longestStepUntil([&] { return finished; }, 60'000);
        auto *view = qobject_cast<TextBlocksView *>(screen.bodyWidget());
        // Null if the body is missing or another kind of widget, which ends the benchmark.
        if (!view) {
            state.SkipWithError("not shown");
            return;
        }
        paint(*view);
        const double firstScreen = msSince(clock);
        longest = std::max(longest, longestStepUntil([&] { return !view->isMeasuring(); }, 120'000));
        const double measured = msSince(clock);
        double zoomLongest = 0;
        for (const double target : {1.5, 2.0, 1.0}) {
            screen.pinchStarted();
            QElapsedTimer step;
            step.start();
            // The argument is a factor on the current scale: with scale() at 1.5, a target of 2.0
            // passes about 1.33.
            screen.pinchChanged(target / screen.scale());
            paint(*view);
            zoomLongest = std::max(zoomLongest, msSince(step));
            zoomLongest = std::max(zoomLongest, longestStepUntil([&] { return !view->isMeasuring(); }, 120'000));
        }
        // The reported time is the first painted screen, in seconds; the later phases appear only
        // as counters.
        state.SetIterationTime(firstScreen / 1e3);
        state.counters["pieces"] = double(view->source()->count());
        state.counters["longest_step_ms"] = longest;
        state.counters["all_measured_ms"] = measured;
        state.counters["zoom_longest_step_ms"] = zoomLongest;
        // Read while the screen is still alive, so the peak includes the shown document and the
        // zoom steps.
        state.counters["peak_MiB"] = peakResidentMiB();
    }
}
BENCHMARK(BM_HostileHtml)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
