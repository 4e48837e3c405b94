/*
 * Static entry points that forward to the three objects given to install. A QPointer clears itself
 * when its object is destroyed, so the calls do nothing, and the getters return null, both before
 * install and after the objects have gone.
 */
#include "shell/navigator.h"

#include "shell/controller_registry.h"
#include "shell/titled_message_bar.h"

#include <QPointer>

namespace shell {
namespace {
QPointer<NavigationStack> g_stack;
QPointer<ControllerRegistry> g_registry;
QPointer<TitledMessageBarHost> g_bars;
} // namespace

void Navigator::install(NavigationStack *stack, ControllerRegistry *registry, TitledMessageBarHost *bars)
{
    g_stack = stack;
    g_registry = registry;
    g_bars = bars;
}

NavigationStack *Navigator::stack() { return g_stack; }
ControllerRegistry *Navigator::registry() { return g_registry; }
TitledMessageBarHost *Navigator::messageBars() { return g_bars; }

void Navigator::pop()
{
    // There is no lower limit here, so this can remove the last screen, unlike popIfPossible.
    if (g_stack)
        g_stack->pop();
}

void Navigator::popIfPossible()
{
    if (g_stack && g_stack->depth() > 1)
        g_stack->pop();
}

void Navigator::back()
{
    if (g_bars && g_bars->closeCurrent())
        return;
    popIfPossible();
}

void Navigator::showError(const QString &message, std::optional<QColor> background, std::optional<QColor> text)
{
    if (g_bars)
        g_bars->enqueue(QStringLiteral("Error"), message, background, text);
}

} // namespace shell
