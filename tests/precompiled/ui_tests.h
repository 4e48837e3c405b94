#pragma once
// Precompiled header of the screens' suites. Only a build aid: every file still includes
// what it uses.
#include "precompiled/qt_headers.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
