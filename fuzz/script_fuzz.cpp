// libFuzzer target: the input script parser, fed whole files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/Script.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initializer runs once per process, on the first input.
    static const bool quiet = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)quiet;
    engine::Script script;
    // The explicit size keeps zero bytes in the input. The result is ignored, as rejected text is
    // an ordinary outcome.
    engine::Script::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl", script);
    return 0;
}
