/*
 * Copies entity trees with World::Instantiate and checks what arrives in the copy. The test
 * components name their fields in Fields; what they leave out must start afresh in a copy.
 * References are the delicate part: one that points into the copied tree must point to the
 * matching object in the new tree, while one that points elsewhere must stay as it was. The tests
 * go from a small tree with every kind of field, through a 300-node tree full of cross references,
 * to components whose storage or class makes copying harder.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace engine {

enum class Gait { Walk, Run, Crawl };

namespace {

// One field of every kind, and state of its own that is not a field: a copy takes the fields and
// starts its own state afresh.
class CopyKinds : public Component {
    STILLCUT_COMPONENT(CopyKinds)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    vec2 size{0};
    vec3 offset{0};
    vec4 weights{0};
    quat turn{1, 0, 0, 0};
    Color tint;
    LayerMask mask;
    AnimationCurve curve;
    Gait gait = Gait::Walk;
    Ref<Entity> target;
    Ref<CopyKinds> buddy;
    Asset<Template> spawn;
    std::vector<Ref<Entity>> route;
    std::vector<std::string> words;
    std::vector<int> numbers;

    int runtimeHits = 0;  // not a field
    // Left out of Fields too: if the source's count of 1 were carried over, the copy's own Awake
    // would raise it to 2.
    int awakes = 0;

    void Fields(FieldVisitor& v) override {
        Component::Fields(v);
        v("flag", flag);
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("size", size);
        v("offset", offset);
        v("weights", weights);
        v("turn", turn);
        v("tint", tint);
        v("mask", mask);
        v("curve", curve);
        v("gait", gait);
        v("target", target);
        v("buddy", buddy);
        v("spawn", spawn);
        v("route", route);
        v("words", words);
        v("numbers", numbers);
    }
    void Awake() override { ++awakes; }
};
STILLCUT_REGISTER_COMPONENT(CopyKinds);

// Its field lives behind a pointer, outside the object: each copy must get a value of its own.
class CopyBoxed : public Component {
    STILLCUT_COMPONENT(CopyBoxed)
public:
    struct Settings {
        float reach = 1;
        std::string name = "boxed";
    };
    // Made together with the object, so Fields can dereference it from the start.
    std::unique_ptr<Settings> settings = std::make_unique<Settings>();
    int plain = 0;
    // Visits the members behind the pointer, not the pointer itself, so each object's own Settings
    // supplies the storage.
    void Fields(FieldVisitor& v) override {
        v("reach", settings->reach);
        v("name", settings->name);
        v("plain", plain);
    }
};
STILLCUT_REGISTER_COMPONENT(CopyBoxed);

// A class known only by its base's name: copies are made by that name, so they are of the base
// class and take the base's fields.
class CopyBase : public Component {
    STILLCUT_COMPONENT(CopyBase)
public:
    int level = 0;
    void Fields(FieldVisitor& v) override { v("level", level); }
};
STILLCUT_REGISTER_COMPONENT(CopyBase);
class CopyDerivedUnregistered : public CopyBase {
public:
    std::string extra = "a text long enough to live on the heap";
    std::vector<int> more;
    // A visit to this object yields level, extra and more, while the CopyBase made from it has a
    // place for level alone.
    void Fields(FieldVisitor& v) override {
        CopyBase::Fields(v);
        v("extra", extra);
        v("more", more);
    }
};

// Sets every field except target, buddy and route, which depend on the tree and are left to the
// test. The seed keeps two components apart, so a mix-up between them shows: seed 1 gives count 41
// and speed 2.5, seed 2 gives 42 and 5.
void Fill(CopyKinds& k, int seed) {
    k.flag = true;
    k.count = 40 + seed;
    k.speed = 2.5f * static_cast<float>(seed);
    k.label = "a label longer than the short-string buffer ";
    k.label += std::to_string(seed);
    k.size = vec2(1, seed);
    k.offset = vec3(1, 2, seed);
    k.weights = vec4(0.5f, 0.25f, 0.125f, static_cast<float>(seed));
    k.turn = math::Euler(0, 30.f * static_cast<float>(seed), 0);
    k.tint = Color(0.1f, 0.2f, 0.3f, 0.4f);
    // Bit 9 together with the seed's own bits: 513 for seed 1, 514 for seed 2.
    k.mask = LayerMask{(1u << 9) | static_cast<uint32_t>(seed)};
    k.curve = AnimationCurve::Linear(0, 0, 1, static_cast<float>(seed));
    k.gait = Gait::Crawl;
    k.spawn = Asset<Template>(std::string("Enemies/Grunt"));
    k.words = {"one", "a word that will not fit in place", std::to_string(seed)};
    k.numbers = {3, 1, 4, seed};
}

// Leaves out target, buddy and route, which may rightly differ between source and copy, and the
// two counters that are not fields. The checks are EXPECT, not ASSERT, so one run reports every
// field that differs, and the trace says in which copy.
void ExpectSameValues(const CopyKinds& want, const CopyKinds& got, const std::string& where) {
    SCOPED_TRACE(where);
    EXPECT_EQ(got.flag, want.flag);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.speed, want.speed);
    EXPECT_EQ(got.label, want.label);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.weights, want.weights);
    EXPECT_EQ(got.turn, want.turn);
    EXPECT_EQ(got.tint, want.tint);
    EXPECT_EQ(got.mask, want.mask);
    EXPECT_EQ(got.curve, want.curve);
    EXPECT_EQ(got.gait, want.gait);
    EXPECT_EQ(got.spawn.path, want.spawn.path);
    EXPECT_EQ(got.words, want.words);
    EXPECT_EQ(got.numbers, want.numbers);
    EXPECT_EQ(got.Enabled(), want.Enabled());
}

// The tree is Squad, with Scout below it and Eye below Scout; Outside stands apart. The components
// on Squad and Scout refer to each other, so whichever is copied first refers to one that has no
// copy yet.
TEST(EntityCopy, EveryFieldKindIsCopiedAndInnerReferencesPointIntoEachCopy) {
    World world(false);
    Entity* outside = world.CreateEntity("Outside");
    Entity* src = world.CreateEntity("Squad");
    Entity* scout = world.CreateEntity("Scout", src);
    Entity* eye = world.CreateEntity("Eye", scout);
    auto* lead = src->AddComponent<CopyKinds>();
    auto* second = scout->AddComponent<CopyKinds>();
    Fill(*lead, 1);
    Fill(*second, 2);
    // Gives the copy a disabled component to reproduce: Enabled must carry over, and Awake must
    // still run.
    second->SetEnabled(false);
    lead->target = eye;  // inside, below
    lead->buddy = second;
    // Four cases in one list: the copied root itself, an entity outside the tree, an empty
    // reference and a descendant. The copy must keep all four in the same positions, the empty one
    // included.
    lead->route = {Ref<Entity>(src), Ref<Entity>(outside), Ref<Entity>(), Ref<Entity>(eye)};
    second->target = outside;  // outside the copied tree
    second->buddy = lead;      // inside, above
    second->route = {Ref<Entity>(scout)};
    // Any value but 0 will do here: it tells a carried-over counter from a fresh one.
    lead->runtimeHits = 5;

    // Copies of the source, of a copy, and of the source again: each one's inner references point
    // into itself, never into the tree it was copied from.
    Entity* first = world.Instantiate(src);
    Entity* ofCopy = world.Instantiate(first);
    Entity* again = world.Instantiate(src);
    // The checks wait until all three copies exist, so a later Instantiate that disturbed an
    // earlier copy would be noticed too.
    for (Entity* copy : {first, ofCopy, again}) {
        const std::string where = copy == first ? "copy" : copy == ofCopy ? "copy of the copy" : "second copy";
        ASSERT_NE(copy, src);
        Entity* cScout = copy->Find("Scout");
        ASSERT_NE(cScout, nullptr) << where;
        Entity* cEye = cScout->Find("Eye");
        ASSERT_NE(cEye, nullptr) << where;
        auto* cLead = copy->GetComponent<CopyKinds>();
        auto* cSecond = cScout->GetComponent<CopyKinds>();
        ASSERT_TRUE(cLead && cSecond) << where;
        ExpectSameValues(*lead, *cLead, where + ", root");
        ExpectSameValues(*second, *cSecond, where + ", child");
        EXPECT_EQ(cLead->target.Get(), cEye) << where;
        EXPECT_EQ(cLead->buddy.Get(), cSecond) << where;
        // Asserted, not expected, because the indexing below would run past the end of a shorter
        // list.
        ASSERT_EQ(cLead->route.size(), 4u) << where;
        EXPECT_EQ(cLead->route[0].Get(), copy) << where;
        EXPECT_EQ(cLead->route[1].Get(), outside) << where;
        EXPECT_EQ(cLead->route[2].Get(), nullptr) << where;
        EXPECT_EQ(cLead->route[3].Get(), cEye) << where;
        EXPECT_EQ(cSecond->target.Get(), outside) << where;
        EXPECT_EQ(cSecond->buddy.Get(), cLead) << where;
        ASSERT_EQ(cSecond->route.size(), 1u) << where;
        EXPECT_EQ(cSecond->route[0].Get(), cScout) << where;
        EXPECT_EQ(cLead->runtimeHits, 0) << where << ": state that is not a field starts afresh";
        EXPECT_EQ(cLead->awakes, 1) << where;
        EXPECT_EQ(cSecond->awakes, 1) << where << ": a disabled component still wakes";
        EXPECT_FALSE(cSecond->Enabled()) << where;
    }
    // The copies are separate objects: changing one changes neither the source nor another copy.
    first->GetComponent<CopyKinds>()->words.push_back("only in the first copy");
    first->GetComponent<CopyKinds>()->label = "changed";
    // The first copy now has four words. The source and the copy made from that first copy must
    // both still have three.
    EXPECT_EQ(lead->words.size(), 3u);
    EXPECT_EQ(again->GetComponent<CopyKinds>()->label, lead->label);
    EXPECT_EQ(ofCopy->GetComponent<CopyKinds>()->words.size(), 3u);
}

TEST(EntityCopy, LargeTreesRemapEveryReferenceAndLaterCopiesDoNotSeeThem) {
    // Hundreds of objects, each pointing back, forward and at the root: every reference of the
    // copy names the copy of its target, whatever the order the objects were copied in.
    World world(false);
    Entity* root = world.CreateEntity("Root");
    std::vector<Entity*> nodes;
    for (int i = 0; i < 300; ++i) {
        // The first ten nodes hang from the root, and any later node i from node i / 10 - 1: nodes
        // 10 to 19 from node 0, node 299 from node 28. That index is always below i, so the parent
        // already exists.
        Entity* parent = i < 10 ? root : nodes[static_cast<size_t>(i / 10 - 1)];
        std::string name = "N";
        name += std::to_string(i);  // appended: g++ 12 warns falsely about a prepended literal
        nodes.push_back(world.CreateEntity(name, parent));
        nodes.back()->AddComponent<CopyKinds>()->count = i;
    }
    // A second pass, because buddy points forward to nodes that do not exist yet while the first
    // loop runs.
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto* k = nodes[i]->GetComponent<CopyKinds>();
        // The size is added before 1 is taken away, so the unsigned index cannot wrap below zero:
        // node 0 targets node 299, node 5 targets node 4.
        k->target = nodes[(i + nodes.size() - 1) % nodes.size()];
        // The last seven nodes wrap round to the start: node 295 has node 2 as its buddy.
        k->buddy = nodes[(i + 7) % nodes.size()]->GetComponent<CopyKinds>();
        k->route = {Ref<Entity>(root)};
    }
    Entity* copy = world.Instantiate(root);
    // The copy's nodes in the source's pre-order.
    std::vector<Entity*> copied;
    // A stack instead of recursion. Children are pushed last to first, so the first child is
    // popped first and its whole subtree comes before its next sibling.
    std::vector<Entity*> walk{copy};
    while (!walk.empty()) {
        Entity* e = walk.back();
        walk.pop_back();
        // The root is left out because it carries no CopyKinds, and the comparison below
        // dereferences that component for every entry.
        if (e != copy) copied.push_back(e);
        for (int c = e->ChildCount() - 1; c >= 0; --c) walk.push_back(e->Child(c));
    }
    std::vector<Entity*> sourceOrder;
    // The same walk over the source, so that equal indices in the two lists stand for the same
    // place in the tree.
    walk = {root};
    while (!walk.empty()) {
        Entity* e = walk.back();
        walk.pop_back();
        if (e != root) sourceOrder.push_back(e);
        for (int c = e->ChildCount() - 1; c >= 0; --c) walk.push_back(e->Child(c));
    }
    // Must hold before going on: copyOf and the loop below index copied with positions taken from
    // sourceOrder.
    ASSERT_EQ(copied.size(), sourceOrder.size());
    // Finds the counterpart of a source node by its position in the walk. It returns null for
    // anything not in the list, and that includes the root, which is why route is compared with
    // copy directly.
    auto copyOf = [&](const Entity* source) -> Entity* {
        for (size_t i = 0; i < sourceOrder.size(); ++i)
            if (sourceOrder[i] == source) return copied[i];
        return nullptr;
    };
    for (size_t i = 0; i < sourceOrder.size(); ++i) {
        const auto* want = sourceOrder[i]->GetComponent<CopyKinds>();
        const auto* got = copied[i]->GetComponent<CopyKinds>();
        ASSERT_NE(got, want);
        EXPECT_EQ(copied[i]->Name(), sourceOrder[i]->Name());
        EXPECT_EQ(got->count, want->count);
        // Every target is one of the listed nodes, so copyOf finds it, and a reference lost in
        // copying cannot pass as null equal to null.
        EXPECT_EQ(got->target.Get(), copyOf(want->target.Get())) << copied[i]->Name();
        // The buddy is a component, so the way to its copy goes through its entity: find that
        // entity's copy, then take the component there.
        Entity* buddyCopy = copyOf(want->buddy->GetEntity());
        ASSERT_NE(buddyCopy, nullptr);
        EXPECT_EQ(got->buddy.Get(), buddyCopy->GetComponent<CopyKinds>()) << copied[i]->Name();
        EXPECT_EQ(got->route[0].Get(), copy) << copied[i]->Name();
    }

    // A small copy next: its reference to a node outside it keeps the node itself, not the copy
    // the large copy made of that node.
    Entity* loner = world.CreateEntity("Loner");
    auto* k = loner->AddComponent<CopyKinds>();
    k->target = nodes[5];
    k->buddy = nodes[6]->GetComponent<CopyKinds>();
    // Nodes 5 and 6 already have copies from the earlier call, so a source-to-copy table left over
    // from it would send these references to the wrong tree.
    Entity* lonerCopy = world.Instantiate(loner);
    EXPECT_EQ(lonerCopy->GetComponent<CopyKinds>()->target.Get(), nodes[5]);
    EXPECT_EQ(lonerCopy->GetComponent<CopyKinds>()->buddy.Get(), nodes[6]->GetComponent<CopyKinds>());
}

TEST(EntityCopy, FieldsOutsideTheObjectAndClassesKnownByTheirBaseNameCopySafely) {
    World world(false);
    Entity* src = world.CreateEntity("Src");
    auto* boxed = src->AddComponent<CopyBoxed>();
    boxed->settings->reach = 7.5f;
    boxed->settings->name = "a boxed name that lives on the heap";
    boxed->plain = 3;
    auto* derived = src->AddComponent<CopyDerivedUnregistered>();
    derived->level = 12;
    derived->extra = "not copied: the copy is of the base class";
    derived->more = {1, 2, 3};
    // Each round writes 1 into its own copy's reach, and the next round must again read 7.5 from
    // the source.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Entity* copy = world.Instantiate(src);
        auto* cBoxed = copy->GetComponent<CopyBoxed>();
        ASSERT_NE(cBoxed, nullptr);
        // If both components owned one Settings, a write through either would change both, and it
        // would be freed twice.
        EXPECT_NE(cBoxed->settings.get(), boxed->settings.get());
        EXPECT_EQ(cBoxed->settings->reach, 7.5f);
        EXPECT_EQ(cBoxed->settings->name, "a boxed name that lives on the heap");
        EXPECT_EQ(cBoxed->plain, 3);
        cBoxed->settings->reach = 1;  // the source keeps its own
        EXPECT_EQ(boxed->settings->reach, 7.5f);
        // Asserted before index 1 is used below. The components keep the order in which they were
        // added: CopyBoxed, then the one made from the derived object.
        ASSERT_EQ(copy->Components().size(), 2u);
        auto* cBase = dynamic_cast<CopyBase*>(copy->Components()[1].get());
        ASSERT_NE(cBase, nullptr);
        // A failed cast to the derived class shows that the copy is a plain CopyBase and not
        // merely something that can be used as one.
        EXPECT_EQ(dynamic_cast<CopyDerivedUnregistered*>(cBase), nullptr);
        EXPECT_EQ(cBase->level, 12);
    }
}

}  // namespace
}  // namespace engine
