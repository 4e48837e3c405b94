/*
 * Runs one search at a time for the view. A changed field text leads to search(), which drops the
 * old matches and starts the worker; batches come back through takeMatches() and the end through
 * finish(). The match list and the current match live in the view, so the count is rebuilt from
 * there and stepping already works on the matches in so far.
 */
#include "view/doc/text/text_find.h"

#include "view/doc/text/text_blocks_view.h"
#include "kit/find_bar.h"
#include "view/doc/text/text_searcher.h"

#include <QEvent>
#include <QScrollBar>
#include <QShortcut>

TextFind::TextFind(TextBlocksView *view)
    : QObject(view), m_view(view), m_bar(new kit::FindBar(tr("Find in text"), view)), m_searcher(new TextSearcher(this))
{
    // From the text or the field alike.
    new QShortcut(QKeySequence::Find, view, this, &TextFind::open, Qt::WidgetWithChildrenShortcut);
    connect(m_bar, &kit::FindBar::textChanged, this, &TextFind::search);
    connect(m_bar, &kit::FindBar::next, this, [this] { step(true); });
    connect(m_bar, &kit::FindBar::previous, this, [this] { step(false); });
    connect(m_bar, &kit::FindBar::closeRequested, this, &TextFind::close);
    connect(m_searcher, &TextSearcher::found, this, &TextFind::takeMatches);
    connect(m_searcher, &TextSearcher::finished, this, &TextFind::finish);
    // Another text in the view: the field asks it again.
    connect(view, &TextBlocksView::sourceChanged, this, [this] {
        // A closed field starts no search for a new source; open() does that later with the text
        // it kept.
        if (m_phase != Phase::Closed)
            search(m_bar->field()->text());
    });
    view->installEventFilter(this);
}

void TextFind::open()
{
    if (!m_view->source())
        return;
    const bool reopened = m_phase == Phase::Closed;
    m_bar->open();
    placeBar();
    // The text asked for before comes back with its marks, selected, so typing replaces it.
    if (reopened)
        search(m_bar->field()->text());
}

void TextFind::close()
{
    // Stopping also drops batches already queued, which would otherwise put marks back into the
    // cleared view.
    m_searcher->stop();
    m_view->clearMatches();
    m_bar->hide();
    setPhase(Phase::Closed);
    m_view->setFocus(Qt::OtherFocusReason);
}

void TextFind::search(const QString &text)
{
    m_view->clearMatches();
    if (text.isEmpty() || !m_view->sharedSource()) {
        m_searcher->stop();
        setPhase(Phase::Empty);
    } else {
        // Taken now because the view may scroll while the worker runs, and the choice of the first
        // match should not move with it.
        m_startBlock = m_view->topBlock();
        setPhase(Phase::Searching);
        m_searcher->find(m_view->sharedSource(), text);
    }
    refreshCount();
}

void TextFind::takeMatches(const core::TextMatches::Batch &matches)
{
    // The searcher emits found only for batches that are not empty, so back() exists, and block
    // order makes it the furthest block reached.
    const std::size_t last = matches->back().block;
    m_view->addMatches(matches);
    // The first match at or below where the view stood becomes current once it is in.
    if (!m_view->currentMatch() && last >= m_startBlock)
        m_view->setCurrentMatch(m_view->matches().firstFrom(m_startBlock));
    refreshCount();
}

void TextFind::finish()
{
    if (!m_view->currentMatch() && !m_view->matches().empty())
        m_view->setCurrentMatch(0); // all of them above: the first
    setPhase(Phase::Finished);
    refreshCount();
}

void TextFind::step(bool forward)
{
    if (m_view->matches().empty())
        return;
    m_view->setCurrentMatch(core::steppedMatch(m_view->currentMatch(), m_view->matches().size(), forward));
    refreshCount();
}

void TextFind::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    // Stored before the signal, so a listener that reads phase() sees the new value.
    m_phase = phase;
    emit phaseChanged(phase);
}

void TextFind::refreshCount()
{
    if (m_phase != Phase::Searching && m_phase != Phase::Finished) {
        m_bar->setCountText({}); // nothing asked
        return;
    }
    const auto progress = m_phase == Phase::Searching ? core::FindProgress::Searching : core::FindProgress::Finished;
    m_bar->setCountText(
        QString::fromStdString(core::matchCountText(m_view->currentMatch(), m_view->matches().size(), progress)));
    placeBar(); // as wide as the count needs
}

void TextFind::placeBar()
{
    const QScrollBar *bar = m_view->verticalScrollBar();
    // The bar lies over the view, so a visible scroll bar's width is taken off to keep it
    // uncovered.
    const int right = m_view->width() - (bar->isVisible() ? bar->width() : 0) - kit::FindBar::kMargin;
    m_bar->move(right - m_bar->width(), kit::FindBar::kMargin);
}

bool TextFind::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Resize && m_bar->isVisible())
        placeBar();
    return QObject::eventFilter(watched, event);
}
