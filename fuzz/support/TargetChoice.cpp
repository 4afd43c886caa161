// The entry points libFuzzer (or the replay) calls, handed to the target
// that `--target=<name>` names. libFuzzer leaves arguments that start with
// "--" to the program and passes them on to the processes it forks, so
// every worker drives the same target.
#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

const FuzzTarget* g_target = nullptr;

const FuzzTarget* FindTarget(std::string_view name)
{
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        if (name == kFuzzTargets[i].name)
            return &kFuzzTargets[i];
    return nullptr;
}

std::string_view TargetArgument(int argc, char** argv)
{
    constexpr std::string_view flag = "--target=";
    for (int i = 1; i < argc; ++i)
        if (const std::string_view arg = argv[i]; arg.starts_with(flag))
            return arg.substr(flag.size());
    return {};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const std::string_view name = TargetArgument(*argc, *argv);
    g_target = FindTarget(name);
    if (!g_target) {
        std::fprintf(stderr, "%s: no fuzz target \"%.*s\"; give --target= one of:\n", (*argv)[0], int(name.size()),
                     name.data());
        for (size_t i = 0; i < kFuzzTargetCount; ++i)
            std::fprintf(stderr, "  %s\n", kFuzzTargets[i].name);
        std::exit(2);
    }
    return g_target->initialize ? g_target->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return g_target->run(data, size); }
