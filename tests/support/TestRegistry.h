#pragma once

// Compiled in front of every test file (-include, or through the folder's
// precompiled header): the test files of one folder are one program, and
// each file's QTEST_MAIN (or QTEST_GUILESS_MAIN, QTEST_APPLESS_MAIN)
// registers its test under the file's name (__FILE__, which is the test
// file's own also when the folder is compiled as one unit) instead of
// defining main(). TestMain.cpp's main() runs the test named by its first
// argument, with the application and arguments Qt's own main() would have
// given it. A file with a main() of its own stays a program of its own
// (tests/CMakeLists.txt).

#include <QtTest/qtest.h>

namespace QcwsTests {

using Run = int (*)(int argc, char *argv[]);

// Registers the test of source file `file` (its base name without the
// extension is the name). Returns true, for a static initialiser.
bool add(const char *file, Run run);

} // namespace QcwsTests

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int qcwsRunTest_##TestObject(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    [[maybe_unused]] static const bool qcwsTestAdded_##TestObject = QcwsTests::add(__FILE__, qcwsRunTest_##TestObject);
