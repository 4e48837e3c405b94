#pragma once
// Ends the app through its ordinary quit when the system asks it to end (SIGTERM at logout,
// SIGHUP when its terminal or session goes, SIGINT from Ctrl+C), so that everything that lives
// only for the run is removed as on any other quit. A second signal of the same kind takes its
// default action, for a quit that hangs. One per process, made on the interface thread after
// the application object.
#include <QObject>

class QSocketNotifier;

namespace shell {

class QuitOnSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    [[nodiscard]] bool isListening() const { return m_notifier != nullptr; }

private:
    void onSignal();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace shell
