#pragma once
// Application-wide controller registry. A controller put while a route is being built
// is linked to that route and deleted, after its close hook, when the route is removed.
#include "shell/controller.h"

#include <QObject>
#include <map>
#include <memory>
#include <vector>

namespace shell {

class ControllerRegistry : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ControllerRegistry() override;

    // Takes ownership; runs the start-up hook. Returns the controller for chaining.
    template <class T>
    T *put(T *controller)
    {
        adopt(controller);
        return controller;
    }

    void beginRoute(int routeId) { m_buildingRoute = routeId; }
    void endRoute() { m_buildingRoute = 0; }
    void setTopRoute(int routeId) { m_topRoute = routeId; }
    void removeRoute(int routeId);

    [[nodiscard]] int count() const;
    [[nodiscard]] int countFor(int routeId) const;

private:
    void adopt(Controller *controller);

    int m_buildingRoute = 0;
    int m_topRoute = 0;
    std::map<int, std::vector<std::unique_ptr<Controller>>> m_byRoute;
};

} // namespace shell
