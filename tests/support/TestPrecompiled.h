// The precompiled header of a folder's test program and its test files:
// the common headers, Qt Test, and the registry every test file is compiled
// behind (in place of a -include of its own, which would come before the
// precompiled header and keep it from being used).
#pragma once

#include "../../cmake/QcwsPrecompiled.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "TestRegistry.h"
