#pragma once
// Precompiled header of the engine's suites: the test library, the toolkit's pictures and the
// standard headers. Only a build aid: every file still includes what it uses.
#include "precompiled/std_headers.h"

#include <QImage>
#include <QtTest>
