/*
 * Carries a signal from its handler to the event loop through a pipe. The handler writes one byte,
 * the socket notifier on the read end wakes the interface thread, and onSignal empties the pipe
 * and quits.
 */
#include "shell/quit_on_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace shell {
namespace {

constexpr std::array kQuitSignals = {SIGTERM, SIGINT, SIGHUP};
// Set to -1 while no listener exists, which the constructor uses as its test.
int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the interface thread reads the byte and quits.
extern "C" void onQuitSignal(int signal)
{
    // The handler can interrupt code that is about to read errno, so the value is put back.
    const int savedErrno = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

bool makePipe()
{
    if (::pipe(g_pipe) != 0)
        return false;
    // Non-blocking on both ends: a full pipe cannot hang the handler, and the loop in onSignal
    // ends once the pipe is empty.
    for (int fd : g_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC); // the engine and other children do not inherit it
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent) : QObject(parent)
{
    // A second instance stops here without a notifier, so its destructor leaves the first one's
    // pipe and handlers alone.
    if (g_pipe[0] >= 0 || !makePipe())
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::onSignal);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action at the first delivery, which is how a second signal
    // ends a hung quit. SA_RESTART resumes interrupted system calls that support it.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : kQuitSignals) {
        // A signal ignored when the app started (nohup) stays ignored.
        struct sigaction previous = {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            ::sigaction(signal, &action, nullptr);
    }
}

QuitOnSignals::~QuitOnSignals()
{
    if (!m_notifier)
        return;
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    // The handlers go before the pipe is closed, or a late signal would write to a closed or
    // reused descriptor. Signals that no longer have our handler are left as they are.
    for (int signal : kQuitSignals) {
        struct sigaction current = {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == onQuitSignal)
            ::sigaction(signal, &fallback, nullptr);
    }
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : g_pipe) {
        ::close(fd);
        fd = -1;
    }
}

void QuitOnSignals::onSignal()
{
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

} // namespace shell
