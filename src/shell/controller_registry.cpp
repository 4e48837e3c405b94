/*
 * Keeps controllers grouped by route id and ends them with their route. Zero as the building route
 * means that none is being built, and a new controller then goes to the top route.
 */
#include "shell/controller_registry.h"

namespace shell {

ControllerRegistry::~ControllerRegistry()
{
    for (auto &[route, controllers] : m_byRoute)
        for (auto &controller : controllers)
            controller->onClose();
}

void ControllerRegistry::adopt(Controller *controller)
{
    // A controller put outside a push belongs to the page on top.
    const int route = m_buildingRoute ? m_buildingRoute : m_topRoute;
    // The registry's unique_ptr must be the sole owner; a QObject parent would delete the
    // controller a second time.
    controller->setParent(nullptr);
    m_byRoute[route].emplace_back(controller);
    controller->onInit();
}

void ControllerRegistry::removeRoute(int routeId)
{
    auto it = m_byRoute.find(routeId);
    if (it == m_byRoute.end())
        return;
    // Taken out of the map first, so a close hook that calls back into the registry cannot change
    // the list being walked.
    std::vector<std::unique_ptr<Controller>> controllers = std::move(it->second);
    m_byRoute.erase(it);
    for (auto &controller : controllers)
        controller->onClose();
    controllers.clear();
}

int ControllerRegistry::count() const
{
    int total = 0;
    for (const auto &[route, controllers] : m_byRoute)
        total += int(controllers.size());
    return total;
}

int ControllerRegistry::countFor(int routeId) const
{
    auto it = m_byRoute.find(routeId);
    return it == m_byRoute.end() ? 0 : int(it->second.size());
}

} // namespace shell
