#pragma once
// Application-wide access to the stack, the registry and the titled message bar,
// the way screens and controllers reach them. MyApp installs the live instances.
#include "shell/controller_registry.h"
#include "shell/navigation_stack.h"

#include <QColor>
#include <optional>

namespace shell {

class ControllerRegistry;
class TitledMessageBarHost;

class Navigator
{
public:
    static void install(NavigationStack *stack, ControllerRegistry *registry, TitledMessageBarHost *bars);

    [[nodiscard]] static NavigationStack *stack();
    [[nodiscard]] static ControllerRegistry *registry();
    [[nodiscard]] static TitledMessageBarHost *messageBars();

    // Registers a controller for the route being built; without a registry (a screen made
    // outside the stack) the controller simply lives as long as `owner`.
    template <class T>
    static T *putController(T *controller, QObject *owner)
    {
        if (ControllerRegistry *reg = registry())
            return reg->put(controller);
        controller->setParent(owner);
        return controller;
    }

    static void pop();
    // Pops only when something lies beneath the top screen.
    static void popIfPossible();
    // Closes a showing titled message bar first; otherwise pops when there is more than one screen.
    static void back();
    static void showError(const QString &message, std::optional<QColor> background = std::nullopt,
                          std::optional<QColor> text = std::nullopt);
};

} // namespace shell
