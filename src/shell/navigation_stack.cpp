/*
 * Keeps the screens in a vector whose last entry is the one in view. A push builds its screen
 * between beginRoute and endRoute, so that controllers registered meanwhile go to the new route
 * id, then slides the screen in or places it at once. A pop takes the entry out, deletes the
 * screen, removes its route and runs the push's completion last. Both settle through finishSlide,
 * which leaves just the last screen visible.
 */
#include "shell/navigation_stack.h"

#include "core/layout/animation_curves.h"
#include "shell/controller_registry.h"

#include <QResizeEvent>

namespace shell {

NavigationStack::NavigationStack(ControllerRegistry &registry, QWidget *parent)
    : QWidget(parent), m_registry(registry)
{
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    m_slide.setDuration(core::kPushDurationMs);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (Screen *screen = top())
            screen->move(int(core::pushedScreenX(value.toDouble(), width())), 0);
    });
    connect(&m_slide, &QVariantAnimation::finished, this, &NavigationStack::finishSlide);
}

NavigationStack::~NavigationStack()
{
    // Works from the top down, deleting a screen before its route is removed, so its destructor
    // still finds its controllers registered. Completions are not run here.
    while (!m_entries.empty()) {
        Entry entry = std::move(m_entries.back());
        m_entries.pop_back();
        delete entry.screen;
        m_registry.removeRoute(entry.routeId);
    }
}

Screen *NavigationStack::top() const { return m_entries.empty() ? nullptr : m_entries.back().screen.data(); }

Screen *NavigationStack::screenAt(int index) const
{
    return index >= 0 && index < depth() ? m_entries[size_t(index)].screen.data() : nullptr;
}

// Route ids start at 1, so 0 can stand for an empty stack.
int NavigationStack::topRouteId() const { return m_entries.empty() ? 0 : m_entries.back().routeId; }

bool NavigationStack::push(const QString &routeName, const Factory &factory, Completion done)
{
    // Looks at the top entry alone. The completion runs now because no entry is added whose pop
    // could run it later.
    if (Screen *current = top(); current && current->routeName() == routeName) {
        if (done)
            done();
        return false;
    }
    // Stopping an animation by hand does not emit finished, so the running slide has to be settled
    // here before another screen goes on top.
    if (isAnimating())
        m_slide.stop(), finishSlide();

    const int routeId = m_nextRouteId++;
    m_registry.beginRoute(routeId);
    Screen *screen = factory();
    m_registry.endRoute();
    screen->setParent(this);
    // With a width of 800, an animated push starts at x = 800, just outside the right edge. The
    // first screen has nothing to slide over and starts at 0.
    screen->setGeometry(m_animate && !m_entries.empty() ? width() : 0, 0, width(), height());
    m_entries.push_back({screen, routeId, std::move(done)});
    m_registry.setTopRoute(routeId);
    screen->show();
    screen->raise();
    screen->setFocus(Qt::OtherFocusReason);
    // The screen beneath stays visible during the slide and is hidden by finishSlide at its end.
    if (m_animate && m_entries.size() > 1)
        m_slide.start();
    else
        finishSlide();
    emit topChanged();
    return true;
}

void NavigationStack::finishSlide()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (Screen *screen = m_entries[i].screen)
            screen->setVisible(i + 1 == m_entries.size());
    layoutScreens();
}

void NavigationStack::pop()
{
    if (m_entries.empty())
        return;
    // finishSlide waits until the screen is gone, as it lays out what is left.
    if (isAnimating())
        m_slide.stop();
    // Taken out first, so top() and depth() already describe the screen beneath while the old one
    // is destroyed.
    Entry entry = std::move(m_entries.back());
    m_entries.pop_back();
    m_registry.setTopRoute(topRouteId());
    delete entry.screen;
    m_registry.removeRoute(entry.routeId);
    finishSlide();
    if (Screen *screen = top())
        screen->setFocus(Qt::OtherFocusReason);
    emit topChanged();
    // Runs last, from a local copy, so a completion may itself push or pop.
    if (entry.done)
        entry.done();
}

void NavigationStack::popToFirst()
{
    while (depth() > 1)
        pop();
}

void NavigationStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutScreens();
}

void NavigationStack::layoutScreens()
{
    // A resize in mid-slide keeps the moving screen's x. Once the slide has stopped, x is 0 for
    // the top screen too.
    for (const Entry &entry : m_entries)
        if (entry.screen)
            entry.screen->setGeometry(isAnimating() && entry.screen == top() ? entry.screen->x() : 0, 0, width(), height());
}

} // namespace shell
