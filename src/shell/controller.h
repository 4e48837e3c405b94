#pragma once
// State holder of a screen. The registry owns it and runs onClose just before
// deleting it, when the route it was registered for leaves the stack.
#include <QObject>

namespace shell {

class Controller : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void onInit() {}
    virtual void onClose() {}
};

} // namespace shell
