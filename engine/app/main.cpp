/*
 * Turns the command line into options and runs the app with them. The exit code is 2 for bad
 * options, 0 for help, otherwise the result of Run.
 */
#include <cstdio>

#include "engine/app/App.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    engine::ParseResult parsed = engine::ParseOptions(argc, argv);
    if (!parsed.error.empty()) {
        engine::Log::Error(parsed.error);
        std::fputs(engine::UsageText(), stderr);
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(engine::UsageText(), stdout);
        return 0;
    }
    return engine::App(std::move(parsed.options)).Run();
}
