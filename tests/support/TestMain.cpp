// main() of a folder's test program: `<program> <folder>_tst_<subject> [Qt
// Test arguments]` runs the test of tst_<subject>.cpp. The first argument
// becomes the test's argv[0], so its application name is the one it had as
// a program of its own.

#include "TestRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Named apart from the test files' helpers, which may share this file's
// translation unit (a unity build).
namespace QcwsTests {
namespace {

std::map<std::string, QcwsTests::Run> &registry()
{
    static std::map<std::string, QcwsTests::Run> tests;
    return tests;
}

std::string baseName(const char *path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace
} // namespace QcwsTests

bool QcwsTests::add(const char *file, Run run)
{
    return registry().emplace(baseName(file), run).second;
}

int main(int argc, char *argv[])
{
    const char *wanted = argc > 1 ? argv[1] : "";
    const char *subject = std::strstr(wanted, "tst_");
    // The last "tst_" of the name, the one of the file.
    for (const char *next = subject; next; next = std::strstr(next + 1, "tst_"))
        subject = next;
    auto &registry = QcwsTests::registry();
    const auto test = subject ? registry.find(subject) : registry.end();
    if (test == registry.end()) {
        std::fprintf(stderr, "usage: %s <folder>_tst_<subject> [test arguments]\ntests:", argv[0]);
        for (const auto &entry : registry)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    std::vector<char *> args(argv + 1, argv + argc);
    args.push_back(nullptr);
    return test->second(argc - 1, args.data());
}
