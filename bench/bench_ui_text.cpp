// The text viewer's bodies on large files at 1280x720 offscreen: 20 MB of plain text from
// the read text to the first painted screen, the longest stretch the window is busy while
// the rest arrives, and a zoom step; and the Markdown body's layout of a 2 MB document.
#include "ui_bench_main.h"
#include "core/text/markdown_document.h"
#include "view/doc/text/markdown_text_document.h"
#include "view/doc/text/plain_text_body.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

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

void paint(QWidget &widget)
{
    QImage frame(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    widget.render(&painter);
}

void BM_PlainTextFirstScreen(benchmark::State &state)
{
    const QString text = plainText(20'000'000);
    for (auto _ : state) {
        PlainTextBody body;
        body.resize(1280, 720);
        body.setAttribute(Qt::WA_DontShowOnScreen);
        body.show();
        QElapsedTimer clock;
        clock.start();
        body.setContent(text, 1.0);
        paint(body);
        const double firstScreen = double(clock.nsecsElapsed()) / 1e6;
        // The rest arrives from the event loop; the longest single step is what the window waits.
        double longest = 0;
        while (body.isFilling()) {
            QElapsedTimer step;
            step.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, double(step.nsecsElapsed()) / 1e6);
        }
        QElapsedTimer zoom;
        zoom.start();
        body.setScale(2.0);
        paint(body);
        state.SetIterationTime(firstScreen / 1e3);
        state.counters["longest_step_ms"] = longest;
        state.counters["zoom_step_ms"] = double(zoom.nsecsElapsed()) / 1e6;
        state.counters["all_in_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
}
BENCHMARK(BM_PlainTextFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MarkdownLayout2MB(benchmark::State &state)
{
    std::string md;
    for (int s = 0; md.size() < 2'000'000; ++s)
        md += "## Section " + std::to_string(s) + "\n\nSome *text* with `code`.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n";
    const core::MarkdownDocument document = core::parseMarkdown(md);
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> text(buildMarkdownTextDocument(document, 1.0));
        text->setTextWidth(1256);
        benchmark::DoNotOptimize(text->size());
    }
}
BENCHMARK(BM_MarkdownLayout2MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return runUiBenchmarks(argc, argv); }
