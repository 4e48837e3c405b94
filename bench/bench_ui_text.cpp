// The text viewer's long-text view at 1280x720 offscreen. Plain text, 20 MB: from the read
// text to the first painted screen (cutting it into blocks included), the longest single
// step of the event loop while the rest is measured, a zoom step to the next painted
// screen, and the whole measuring. Markdown with tables, 2 and 20 MB: parse, first screen
// and the whole measuring, whose time per megabyte shows whether it stays linear.
#include "ui_bench_main.h"
#include "core/text/markdown_document.h"
#include "view/doc/text/markdown_block_source.h"
#include "view/doc/text/plain_text_source.h"
#include "view/doc/text/text_blocks_view.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

namespace {

QString plainText(qsizetype size)
{
    const QString line = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.\n");
    QString text;
    text.reserve(size + line.size());
    while (text.size() < size)
        text += line;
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

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
