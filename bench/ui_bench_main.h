#pragma once
// The main of the screen benchmarks: an offscreen application with the app's resources.
#include "my_app.h"

#include <QApplication>
#include <benchmark/benchmark.h>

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
