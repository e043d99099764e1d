#include "engine/core/Log.h"

int main() {
    engine::Log::Info("Stillcut");
    return 0;
}
