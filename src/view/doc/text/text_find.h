#pragma once
// Find in a TextBlocksView: Ctrl+F opens a field at the view's top right. Typing searches
// the view's source afresh on a worker (TextSearcher), regardless of case; every match is
// marked as it arrives and the first one at or below the top of the view becomes current,
// in sight, with "k of n" beside the field. Enter and Shift+Enter step to the next and the
// previous match, wrapping; Esc closes the field, takes the marks away and gives the keys
// back to the text. Works through the view's source alone, whatever kind of body it shows.
// A child of the view; interface thread.
#include "core/text/text_find.h"

#include <QObject>

class TextBlocksView;
namespace kit {
class FindBar;
}
class TextSearcher;

class TextFind : public QObject
{
    Q_OBJECT
public:
    enum class Phase { Closed, Empty, Searching, Finished };

    explicit TextFind(TextBlocksView *view);

    void open();
    void close();
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] kit::FindBar *bar() const { return m_bar; }

signals:
    void phaseChanged(TextFind::Phase phase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search(const QString &text);
    void takeMatches(const core::TextMatches::Batch &matches);
    void finish();
    void step(bool forward);
    void setPhase(Phase phase);
    void refreshCount();
    void placeBar();

    TextBlocksView *m_view;
    kit::FindBar *m_bar;
    TextSearcher *m_searcher;
    Phase m_phase = Phase::Closed;
    std::size_t m_startBlock = 0; // the block at the top of the view when the search began
};
