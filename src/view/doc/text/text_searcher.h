#pragma once
// Finds a text in a TextBlockSource on a worker, regardless of case, block by block and a
// slice at a time, and hands the matches over in block order: the first batch as soon as
// a match is found, then a batch every few tens of milliseconds, so that the count grows
// while a 20 MB text is searched and the window never waits on it. A newer find() or stop()
// cancels the search before it; nothing of that search arrives afterwards. Interface thread.
// The worker reads the blocks' texts (TextBlockSource::text may be called from any thread)
// and keeps the source alive until it ends.
#include "core/text/text_find.h"

#include <QObject>

#include <memory>

class TextBlockSource;

class TextSearcher : public QObject
{
    Q_OBJECT
public:
    explicit TextSearcher(QObject *parent = nullptr);
    ~TextSearcher() override;

    void find(std::shared_ptr<const TextBlockSource> source, const QString &query);
    void stop();
    [[nodiscard]] bool isSearching() const { return m_run != nullptr; }

signals:
    // Matches in block order, after those of the batch before; all of a block's in one.
    void found(core::TextMatches::Batch matches);
    // The whole source has been searched.
    void finished();

private:
    struct Run;
    void deliver(const std::shared_ptr<Run> &run, const core::TextMatches::Batch &matches, bool last);

    std::shared_ptr<Run> m_run;
};
