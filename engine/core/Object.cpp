#include "engine/core/Object.h"

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 reserved
    std::vector<uint32_t> freeList;
    size_t live = 0;
};
Table& TheTable() {
    // Never destroyed: cached templates hold objects until the very end of the process, after
    // ordinary statics are gone.
    static Table* table = new Table;
    return *table;
}
}  // namespace

ObjectId ObjectTable::Register(Object* object) {
    Table& t = TheTable();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].object = object;
    ++t.live;
    return {index, t.slots[index].generation};
}

void ObjectTable::Unregister(ObjectId id) {
    Table& t = TheTable();
    if (id.index == 0 || id.index >= t.slots.size()) return;
    Slot& s = t.slots[id.index];
    if (s.generation != id.generation) return;
    s.object = nullptr;
    ++s.generation;  // every outstanding handle to this slot now reads as empty
    t.freeList.push_back(id.index);
    --t.live;
}

Object* ObjectTable::Find(ObjectId id) {
    Table& t = TheTable();
    if (id.index == 0 || id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t ObjectTable::LiveCount() { return TheTable().live; }

Object::Object() : id_(ObjectTable::Register(this)) {}
Object::~Object() { ObjectTable::Unregister(id_); }

}  // namespace engine
