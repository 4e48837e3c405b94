// The text viewer's long-text view at 1280x720 offscreen. Plain text, 20 MB: from the read
// text to the first painted screen (cutting it into blocks included), the longest single
// step of the event loop while the rest is measured, a zoom step to the next painted
// screen, and the whole measuring. Markdown with tables, 2 and 20 MB: parse, first screen
// and the whole measuring, whose time per megabyte shows whether it stays linear. Find in
// 20 MB of plain text, a word on every line and a word on one line in 10,000: from the
// typed query to the first match marked (and to its screen painted), to the whole count,
// and the longest the event loop went without coming back meanwhile, that painting
// included.
#include "ui_bench_main.h"
#include "core/text/markdown_document.h"
#include "view/doc/text/markdown_block_source.h"
#include "view/doc/text/plain_text_source.h"
#include "view/doc/text/text_blocks_view.h"
#include "view/doc/text/text_find.h"
#include "kit/find_bar.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {

// Lines of about 80 characters; every `rareEvery`-th says "needle" in place of "tempor".
QString plainText(qsizetype size, int rareEvery = 0)
{
    const QString line = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\n");
    const QString rare = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod needle.\n");
    QString text;
    text.reserve(size + line.size());
    for (int i = 1; text.size() < size; ++i)
        text += rareEvery && i % rareEvery == 0 ? rare : line;
    return text;
}

std::string markdownText(std::size_t size)
{
    std::string md;
    for (int s = 0; md.size() < size; ++s)
        md += "## Section " + std::to_string(s) + "\n\nSome *text* with `code` and a [link](https://example.org) that runs on "
              "for a while, so that it wraps.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n```\ncode line\n```\n\n";
    return md;
}

double msSince(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

void paint(QWidget &widget)
{
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    widget.render(&painter);
}

// Runs the event loop until every block is measured; the longest step and the whole time.
std::pair<double, double> measureAll(TextBlocksView &view)
{
    QElapsedTimer all;
    all.start();
    double longest = 0;
    while (view.isMeasuring()) {
        QElapsedTimer step;
        step.start();
        QCoreApplication::processEvents();
        longest = std::max(longest, msSince(step));
    }
    return {longest, msSince(all)};
}

void showView(TextBlocksView &view)
{
    view.resize(1280, 720);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
}

void BM_PlainText20MB(benchmark::State &state)
{
    const QString text = plainText(20'000'000);
    for (auto _ : state) {
        TextBlocksView view;
        showView(view);
        QElapsedTimer clock;
        clock.start();
        view.setSource(std::make_shared<PlainTextSource>(text), 1.0);
        paint(view);
        const double firstScreen = msSince(clock);
        const auto [longest, measuring] = measureAll(view);
        QElapsedTimer zoom;
        zoom.start();
        view.setScale(2.0);
        paint(view);
        const double zoomStep = msSince(zoom);
        const auto [zoomLongest, zoomMeasuring] = measureAll(view);
        state.SetIterationTime(firstScreen / 1e3);
        state.counters["longest_step_ms"] = std::max(longest, zoomLongest);
        state.counters["zoom_step_ms"] = zoomStep;
        state.counters["measure_all_ms"] = measuring;
        state.counters["measure_at_2x_ms"] = zoomMeasuring;
    }
}
BENCHMARK(BM_PlainText20MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Markdown(benchmark::State &state)
{
    const std::string md = markdownText(std::size_t(state.range(0)) * 1'000'000);
    for (auto _ : state) {
        TextBlocksView view;
        showView(view);
        QElapsedTimer clock;
        clock.start();
        auto source = std::make_shared<MarkdownBlockSource>(std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(md)));
        const double parse = msSince(clock);
        view.setSource(source, 1.0);
        paint(view);
        const double firstScreen = msSince(clock);
        const auto [longest, measuring] = measureAll(view);
        QElapsedTimer zoom;
        zoom.start();
        view.setScale(1.5);
        paint(view);
        state.SetIterationTime(firstScreen / 1e3);
        state.counters["parse_ms"] = parse;
        state.counters["longest_step_ms"] = longest;
        state.counters["measure_all_ms"] = measuring;
        state.counters["measure_ms_per_MB"] = measuring / double(state.range(0));
        state.counters["zoom_step_ms"] = msSince(zoom);
    }
}
BENCHMARK(BM_Markdown)->Arg(2)->Arg(20)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest the event loop went without coming back to a timer that asks every millisecond:
// the longest step it took, give or take that millisecond.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, msSince(m_last));
            m_last.restart();
        });
        m_last.start();
        m_tick.start();
    }
    [[nodiscard]] double longest() const { return std::max(m_longest, msSince(m_last)); }

private:
    QTimer m_tick;
    QElapsedTimer m_last;
    double m_longest = 0;
};

// Arg 0: "tempor", on every line; arg 1: "needle", on one line in 10,000.
void BM_FindPlainText20MB(benchmark::State &state)
{
    const bool rare = state.range(0) == 1;
    const QString text = plainText(20'000'000, 10'000);
    const QString query = rare ? QStringLiteral("NEEDLE") : QStringLiteral("Tempor");
    for (auto _ : state) {
        TextBlocksView view;
        showView(view);
        view.setSource(std::make_shared<PlainTextSource>(text), 1.0);
        measureAll(view); // the search alone in what follows
        auto *find = new TextFind(&view);
        find->open();
        QElapsedTimer clock;
        clock.start();
        const LoopWatch watch;
        find->bar()->field()->setText(query);
        runEventsUntil([&view] { return view.currentMatch().has_value(); }, 60'000);
        const double marked = msSince(clock);
        paint(view);
        const double firstMark = msSince(clock);
        runEventsUntil([find] { return find->phase() == TextFind::Phase::Finished; }, 60'000);
        const double wholeCount = msSince(clock);
        state.SetIterationTime(wholeCount / 1e3);
        state.counters["first_mark_ms"] = firstMark;
        state.counters["first_mark_unpainted_ms"] = marked;
        state.counters["whole_count_ms"] = wholeCount;
        state.counters["longest_step_ms"] = watch.longest();
        state.counters["matches"] = double(view.matches().size());
    }
}
BENCHMARK(BM_FindPlainText20MB)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
