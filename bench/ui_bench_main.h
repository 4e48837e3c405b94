#pragma once
// The main of the screen benchmarks: an offscreen application with the app's resources.
#include "my_app.h"

#include <QApplication>
#include <QElapsedTimer>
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
