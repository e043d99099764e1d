#pragma once
// How a force or a torque given to a rigid body is applied.

#include <string>
#include <vector>

#include "engine/core/Field.h"

namespace engine {

enum class ForceMode {
    Force,           // continuous: acts over the next physics step, divided by the mass
    Acceleration,    // continuous: acts over the next physics step, whatever the mass
    Impulse,         // at once: a change of momentum, divided by the mass
    VelocityChange,  // at once: a change of velocity, whatever the mass
};

template <>
struct EnumNames<ForceMode> {
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names{"Force", "Acceleration", "Impulse", "VelocityChange"};
        return names;
    }
};

}  // namespace engine
