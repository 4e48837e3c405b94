#include "view/doc/text/text_searcher.h"

#include "view/doc/text/text_block_source.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace {
constexpr std::size_t kSliceUnits = std::size_t(1) << 16; // read between looks at the cancel flag
constexpr qint64 kBatchMs = 30;                           // between batches after the first
} // namespace

// One search, shared by the searcher and its worker. The worker posts to the searcher only
// under the lock, and stop() clears the searcher under it, so nothing is posted to a
// searcher that is gone; what was posted before is dropped with it or by deliver().
struct TextSearcher::Run {
    std::atomic<bool> cancelled = false;
    std::mutex mutex;
    TextSearcher *receiver = nullptr;

    static void post(const std::shared_ptr<Run> &run, std::vector<core::TextMatch> found, bool last)
    {
        found.shrink_to_fit(); // kept as it is by the view
        const auto matches = std::make_shared<const std::vector<core::TextMatch>>(std::move(found));
        const std::lock_guard lock(run->mutex);
        if (TextSearcher *receiver = run->receiver)
            QMetaObject::invokeMethod(
                receiver, [receiver, run, matches, last] { receiver->deliver(run, matches, last); },
                Qt::QueuedConnection);
    }

    static void search(const std::shared_ptr<Run> &run, const TextBlockSource &source, const core::TextQuery &query)
    {
        std::vector<core::TextMatch> batch;
        bool sentAny = false;
        QElapsedTimer sinceSent;
        sinceSent.start();
        const std::size_t count = source.count();
        for (std::size_t block = 0; block < count; ++block) {
            if (run->cancelled)
                return;
            const QString text = source.text(block);
            const std::u16string_view units(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
            core::TextScan scan;
            while (!query.scan(units, block, scan, kSliceUnits, batch))
                if (run->cancelled)
                    return;
            // The first match at once, for the first mark; the rest now and then, for the count.
            if (!batch.empty() && (!sentAny || sinceSent.elapsed() >= kBatchMs)) {
                post(run, std::exchange(batch, {}), false);
                sentAny = true;
                sinceSent.restart();
            }
        }
        post(run, std::move(batch), true);
    }
};

TextSearcher::TextSearcher(QObject *parent) : QObject(parent) {}

TextSearcher::~TextSearcher() { stop(); }

void TextSearcher::find(std::shared_ptr<const TextBlockSource> source, const QString &query)
{
    stop();
    if (!source)
        return;
    auto run = std::make_shared<Run>();
    run->receiver = this;
    m_run = run;
    const core::TextQuery folded(
        std::u16string_view(reinterpret_cast<const char16_t *>(query.utf16()), std::size_t(query.size())));
    QThreadPool::globalInstance()->start(
        [run, source = std::move(source), folded] { Run::search(run, *source, folded); });
}

void TextSearcher::stop()
{
    if (!m_run)
        return;
    {
        const std::lock_guard lock(m_run->mutex);
        m_run->receiver = nullptr;
    }
    m_run->cancelled = true;
    m_run.reset();
}

void TextSearcher::deliver(const std::shared_ptr<Run> &run, const core::TextMatches::Batch &matches, bool last)
{
    if (run != m_run)
        return; // a search given up since
    if (!matches->empty())
        emit found(matches);
    // Whoever took the matches may have started another search.
    if (last && run == m_run) {
        m_run.reset();
        emit finished();
    }
}
