#pragma once
// Precompiled header of the core's suites: the test library and
// the standard headers. Only a build aid: every file still includes what it uses.
#include "precompiled/std_headers.h"

#include <QtTest>
