#pragma once
// One walk of the world that gathers every kind of component the bot reads in a frame. Each list
// holds what `World::FindObjectsOfType<T>()` would return, in the same order (active entities in
// the world's walk order, then each entity's components in order): the bot's choices depend on
// that order. Walking once instead of once per kind, and testing each component's type once per
// concrete class instead of once per kind, is what makes the reading cheap.

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/World.h"

namespace game {

template <class... Kinds>
class FieldScan {
    static_assert(sizeof...(Kinds) <= 32, "one bit per kind");

public:
    // Forgets the last walk's lists and fills them from the world as it stands now.
    void Scan(engine::World& world) {
        std::apply([](auto&... list) { (list.clear(), ...); }, lists_);
        world.ForEachActiveEntity([this](engine::Entity& e) {
            for (const auto& c : e.Components()) {
                if (c->Destroyed()) continue;
                if (const std::uint32_t kinds = KindsOf(*c))
                    Collect(kinds, *c, std::index_sequence_for<Kinds...>{});
            }
        });
    }
    template <class T>
    const std::vector<T*>& Of() const {
        return std::get<std::vector<T*>>(lists_);
    }

private:
    // Whether a component is of a kind depends on its concrete class only, so each class is
    // tested once; type_info objects live as long as the program.
    std::uint32_t KindsOf(engine::Component& c) {
        const std::type_info* type = &typeid(c);
        if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
        std::uint32_t kinds = 0, bit = 1;
        ((kinds |= dynamic_cast<Kinds*>(&c) ? bit : 0u, bit <<= 1), ...);
        kinds_.emplace(type, kinds);
        return kinds;
    }
    template <std::size_t... I>
    void Collect(std::uint32_t kinds, engine::Component& c, std::index_sequence<I...>) {
        ((kinds & (1u << I) ? std::get<I>(lists_).push_back(static_cast<Kinds*>(&c)) : void()), ...);
    }

    std::tuple<std::vector<Kinds*>...> lists_;
    std::unordered_map<const std::type_info*, std::uint32_t> kinds_;
};

}  // namespace game
