#pragma once
// The main of the screen benchmarks: an offscreen application with the app's resources.
#include "my_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <functional>

// Runs the event loop until `done` holds or the time is up, sleeping between events as the
// app's own loop does. (processEvents with a time limit returns at once when nothing is
// pending, so a loop around it would keep a core busy and slow the process being measured.)
inline bool runEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QTimer heartbeat; // wakes the wait below to look at the clock
    heartbeat.start(5);
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// A process's peak resident memory in MiB, from the system's own record (Linux only); 0 for
// this process.
inline double peakResidentMiB(qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts this process's peak anew, so that each case reports its own (Linux 4.0 and later).
inline void resetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

inline int runUiBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MyApp::prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
