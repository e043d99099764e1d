/*
 * Stores one window host factory and runs it on request.
 */
#include "engine/platform/WindowHost.h"

namespace engine {

namespace {
// Built on first use, so a static initialiser in another file can register before this one's
// statics are set up.
WindowHostFactory& HostFactory() {
    static WindowHostFactory factory;
    return factory;
}
}  // namespace

void SetWindowHostFactory(WindowHostFactory factory) { HostFactory() = std::move(factory); }

std::unique_ptr<WindowHost> CreateWindowHost() { return HostFactory() ? HostFactory()() : nullptr; }

}  // namespace engine
