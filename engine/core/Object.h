#pragma once
// Every entity and component is an Object with an id checked by a generation counter: a handle to
// a destroyed object is detected instead of dangling. The table is process-wide because templates
// (prototypes kept by the resource cache) hold objects that belong to no world.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ObjectId {
    uint32_t index = 0;       // 0 is never a live slot, so a default id is empty
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

class Object;

class ObjectTable {
public:
    static ObjectId Register(Object* object);
    static void Unregister(ObjectId id);
    // The live object behind `id`, or nullptr once it has been destroyed.
    static Object* Find(ObjectId id);
    static size_t LiveCount();
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

}  // namespace engine
