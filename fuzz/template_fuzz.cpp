// libFuzzer target: a template document is loaded, instantiated into a world with every system,
// and one frame is run. Includes resolve against the game's assets, so the seeds can use the
// real enemy and prop templates.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetQuiet(true);
        return true;
    }();
    (void)quiet;
    auto tpl = engine::TemplateLoader::FromJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!tpl) return 0;
    engine::World world;
    world.time.fixedDeltaTime = 0.02f;
    world.Instantiate(tpl.get());
    world.Frame(1.0f / 30.0f);
    return 0;
}
