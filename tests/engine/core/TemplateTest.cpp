/*
 * Loads JSON templates through the real loader and checks what reaches a live world: field values,
 * references, includes, copies, scene switches and dumps. One component with a field of each kind
 * is the probe, and a fixture points the resource system at test data and supplies an empty world.
 * A typical test takes a file to a shared prototype with Template::Load, turns it into entities
 * with World::Instantiate, then compares pointers and values on the result. The assets directory
 * is shared static state, so each test sets it first and puts it back after.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"
#include "engine/data/WorldDump.h"

namespace engine {

enum class Mood { Calm, Angry };
template <>
struct EnumNames<Mood> {
    // The strings follow the order of the enumerators: Mood::Angry has the value 1 and names[1] is
    // "Angry". A new mood needs its name at the same position. The vector is built on the first
    // call and handed out by reference afterwards.
    static const std::vector<std::string>& Get() {
        static const std::vector<std::string> names = {"Calm", "Angry"};
        return names;
    }
};

namespace {

// The probe component. Its defaults differ from what the Squad template is expected to give, so a
// field that was silently skipped in loading shows up as a failed comparison.
class Holder : public Component {
    STILLCUT_COMPONENT(Holder)
public:
    bool flag = false;
    // The bad-data test relies on this 1: a rejected value must leave it untouched.
    int count = 1;
    float speed = 2.5f;
    std::string label = "none";
    vec3 offset{0};
    // The quaternion constructor takes w first, so this is the identity rotation.
    quat turn{1, 0, 0, 0};
    Color tint;
    LayerMask mask;
    AnimationCurve curve;
    Mood mood = Mood::Calm;
    Ref<Entity> target;
    Ref<Holder> buddy;
    std::vector<Ref<Entity>> waypoints;
    std::vector<int> numbers;
    Asset<Template> spawn;

    // The names given here are the ones seen from outside: a load error says "Holder.count" and a
    // dump has "count" under "fields". Renaming one means changing the fixture files and the
    // expected strings as well.
    void Fields(FieldVisitor& v) override {
        v("flag", flag);
        v("count", count);
        v("speed", speed);
        v("label", label);
        v("offset", offset);
        v("turn", turn);
        v("tint", tint);
        v("mask", mask);
        v("curve", curve);
        v("mood", mood);
        v("target", target);
        v("buddy", buddy);
        v("waypoints", waypoints);
        v("numbers", numbers);
        v("spawn", spawn);
    }
    // Left out of Fields on purpose of counting: it belongs to one instance, so a copy begins at 0
    // whatever its source has reached.
    int awakeCount = 0;
    void Awake() override { ++awakeCount; }
};
STILLCUT_REGISTER_COMPONENT(Holder);

class TemplateTest : public ::testing::Test {
protected:
    // The world member is built before this runs and destroyed after TearDown, so nothing in its
    // construction may depend on the fixture directory.
    void SetUp() override { Resources::SetAssetsDir(std::string(STILLCUT_FIXTURES_DIR) + "/templates"); }
    void TearDown() override { Resources::SetAssetsDir(STILLCUT_ASSETS_DIR); }
    World world{false};
};

TEST_F(TemplateTest, LoadsFieldsOfEveryKindAndResolvesReferences) {
    auto tpl = Template::Load("Squad");
    ASSERT_TRUE(tpl);
    Entity* root = world.Instantiate(tpl.get());
    ASSERT_NE(root, nullptr);
    auto* h = root->GetComponent<Holder>();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, 7);
    EXPECT_FLOAT_EQ(h->speed, 4.5f);
    EXPECT_EQ(h->label, "队长");
    EXPECT_EQ(h->offset, vec3(1, 2, 3));
    // The angle has been through a quaternion and back, so it is compared with a tolerance.
    EXPECT_NEAR(math::ToEuler(h->turn).y, 90, 1e-3);
    EXPECT_EQ(h->tint, Color(1, 0, 0, 1));
    EXPECT_TRUE(h->mask.Contains(0) && h->mask.Contains(9) && !h->mask.Contains(1));
    EXPECT_FLOAT_EQ(h->curve.Evaluate(0.5f), 5);
    EXPECT_EQ(h->mood, Mood::Angry);
    // Only the path is compared, so this check does not ask for the referenced template itself.
    EXPECT_EQ(h->spawn.path, "Enemies/Grunt");
    Entity* scout = root->Find("Scout");
    ASSERT_NE(scout, nullptr);
    // References are compared by address with entities found under this root, so one that still
    // pointed into the prototype would fail even though the names match.
    EXPECT_EQ(h->target.Get(), scout->Find("Eye"));
    EXPECT_EQ(h->buddy.Get(), scout->GetComponent<Holder>());
    ASSERT_EQ(h->waypoints.size(), 2u);
    EXPECT_EQ(h->waypoints[0].Get(), root);
    EXPECT_EQ(h->waypoints[1].Get(), scout);
    EXPECT_EQ(h->numbers, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(scout->Layer(), 9);
    EXPECT_EQ(scout->Tag(), "Cuttable");
    // Eye is switched off and Find still returns it, here and in the target check above.
    EXPECT_FALSE(scout->Find("Eye")->ActiveSelf());
}

TEST_F(TemplateTest, IncludePlacesAnotherTemplateWithOverrides) {
    auto tpl = Template::Load("Levels/Level1");
    ASSERT_TRUE(tpl);
    Entity* level = world.Instantiate(tpl.get());
    Entity* a = level->Find("GruntA");
    Entity* b = level->Find("GruntB");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform.LocalPosition(), vec3(2, 0, 5));
    // Both grunts come from the same included template: 99 is GruntA's override, and GruntB's 3
    // shows that overriding one copy does not leak into the other.
    EXPECT_EQ(a->GetComponent<Holder>()->count, 99);
    EXPECT_EQ(b->GetComponent<Holder>()->count, 3) << "the included template keeps its own values";
    EXPECT_EQ(b->Find("Weapon")->GetComponent<Holder>()->label, "axe");
    EXPECT_EQ(a->Find("Weapon")->GetComponent<Holder>()->label, "sword");
    // A reference inside the included template points inside each copy.
    EXPECT_EQ(a->GetComponent<Holder>()->target.Get(), a->Find("Weapon"));
    EXPECT_EQ(b->GetComponent<Holder>()->target.Get(), b->Find("Weapon"));
    // An override may point at something of the including document.
    EXPECT_EQ(b->GetComponent<Holder>()->buddy.Get(), a->GetComponent<Holder>());
}

TEST_F(TemplateTest, CopyRemapsInnerReferencesAndKeepsOuterOnes) {
    Entity* outside = world.CreateEntity("Outside");
    Entity* src = world.CreateEntity("Src");
    Entity* child = world.CreateEntity("Child", src);
    auto* h = src->AddComponent<Holder>();
    auto* hc = child->AddComponent<Holder>();
    h->target = child;
    h->buddy = hc;
    // One reference leads out of the copied tree and one back to its root. In the copy the first
    // must still be outside, and the second must have become the copy.
    h->waypoints = {Ref<Entity>(outside), Ref<Entity>(src)};
    h->count = 42;
    h->label = "copied";
    Entity* copy = world.Instantiate(src, vec3(5, 0, 0), math::Euler(0, 90, 0));
    auto* ch = copy->GetComponent<Holder>();
    ASSERT_NE(ch, h);
    EXPECT_EQ(ch->count, 42);
    EXPECT_EQ(ch->label, "copied");
    EXPECT_EQ(ch->target.Get(), copy->Find("Child"));
    EXPECT_EQ(ch->buddy.Get(), copy->Find("Child")->GetComponent<Holder>());
    EXPECT_EQ(ch->waypoints[0].Get(), outside);
    EXPECT_EQ(ch->waypoints[1].Get(), copy);
    // The source had already woken once when its component was added. A count carried over by the
    // copy would read 2 here.
    EXPECT_EQ(ch->awakeCount, 1);
    EXPECT_NEAR(copy->transform.Position().x, 5, 1e-5);
    // The child has no rotation of its own, so it takes the root's yaw of 90, which turns +Z into
    // +X.
    EXPECT_NEAR(copy->Find("Child")->transform.Forward().x, 1, 1e-5);
}

TEST_F(TemplateTest, PrototypesReceiveNoLifecycleCalls) {
    auto tpl = Template::Load("Squad");
    ASSERT_TRUE(tpl);
    // Checked once after loading alone and again after an instance has lived through a frame,
    // since either step could wake the prototype by mistake.
    EXPECT_EQ(tpl->Root()->GetComponent<Holder>()->awakeCount, 0);
    world.Instantiate(tpl.get());
    world.Frame(1 / 30.f);
    EXPECT_EQ(tpl->Root()->GetComponent<Holder>()->awakeCount, 0);
}

struct BadCase {
    const char* file;
    bool loads;              // the document still loads, with the bad field at its default
    const char* errorParts[3];
};

TEST_F(TemplateTest, BadDataGivesOneErrorNamingFileEntityAndField) {
    const BadCase cases[] = {
        {"Bad/Malformed", false, {"Bad/Malformed.json", "malformed JSON", ""}},
        {"Bad/UnknownComponent", false, {"UnknownComponent.json", "Root/Arm", "unknown component type \"Nope\""}},
        {"Bad/UnknownField", true, {"UnknownField.json", "Root, Holder.spede", "no such field"}},
        {"Bad/WrongType", true, {"WrongType.json", "Root, Holder.count", "expected a whole number"}},
        {"Bad/Dangling", true, {"Dangling.json", "Root, Holder.target", "no entity at \"Missing/Eye\""}},
        {"Bad/WrongRefType", true, {"WrongRefType.json", "Root, Holder.buddy", "has no Holder"}},
        {"Bad/CycleA", false, {"include cycle", "Bad/CycleA", ""}},
        {"Bad/MissingInclude", false, {"Nowhere/Thing", "", ""}},
        {"Nowhere/AtAll", false, {"AtAll.json", "not found", ""}},
        // A deferred include is hidden, and nothing of the including file reaches inside it.
        {"Deferred/Active", false, {"Active.json", "Host", "must be inactive"}},
        {"Deferred/Overridden", false, {"Overridden.json", "Host", "takes no \"overrides\""}},
        {"Deferred/WithChildren", false, {"WithChildren.json", "Host", "takes no \"children\""}},
        {"Deferred/NotABool", false, {"NotABool.json", "Host", "\"deferred\" must be true or false"}},
        {"Deferred/ReachesInside", true, {"ReachesInside.json", "Host, Holder.target", "no entity at \"Hidden/Inner\""}},
    };
    for (const BadCase& c : cases) {
        // Each case must really be read again, not answered from what an earlier case left in the
        // cache. The capture is made before the load and lasts one iteration, so errors of
        // different cases do not mix.
        Resources::ClearCache();
        LogCapture cap;
        auto tpl = Template::Load(c.file);
        EXPECT_EQ(static_cast<bool>(tpl), c.loads) << c.file;
        EXPECT_GE(cap.Count(LogLevel::Error), 1) << c.file;
        bool found = false;
        for (const LogLine& l : cap.lines) {
            bool all = l.level == LogLevel::Error;
            // The parts must all occur in the same error line. For Bad/WrongType, the file, "Root,
            // Holder.count" and "expected a whole number" spread over two lines would not count as
            // found.
            for (const char* part : c.errorParts) all = all && l.text.find(part) != std::string::npos;
            found = found || all;
        }
        // back() on an empty vector is undefined, hence the test for no lines at all.
        EXPECT_TRUE(found) << c.file << ": " << (cap.lines.empty() ? "" : cap.lines.back().text);
        if (tpl) {
            // In Bad/WrongType this is the refused field itself, still at its default. A new case
            // that loads needs a Holder on its root with count at 1, because the pointer is used
            // unchecked.
            EXPECT_EQ(tpl->Root()->GetComponent<Holder>()->count, 1) << c.file;
        }
    }
}

TEST_F(TemplateTest, SceneLoadSwitchesAndKeepsPersistentEntities) {
    // The position in this list is the index used below: 0 is Scenes/One and 1 is Scenes/Two.
    world.SetSceneList({"Scenes/One", "Scenes/Two"});
    ASSERT_TRUE(world.LoadSceneNow(0));
    Entity* keeper = world.Find("Keeper");
    ASSERT_NE(keeper, nullptr);
    world.DontDestroyOnLoad(keeper);
    // A Ref turns false once its entity is destroyed, which lets the test ask after the switch. A
    // plain pointer would dangle there.
    Ref<Entity> other(world.Find("Other"));
    ASSERT_TRUE(other);
    // Cross-root references of a scene file resolve.
    EXPECT_EQ(other->GetComponent<Holder>()->target.Get(), keeper);
    auto op = world.LoadSceneAsync(1);
    // Set before the next frame, so that frame can bring the load only as far as 0.9 and must
    // leave the old scene in place. The frame after permission is given completes the switch.
    op->allowSceneActivation = false;
    world.Frame(1 / 30.f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(other) << "held back: the old scene stays";
    op->allowSceneActivation = true;
    world.Frame(1 / 30.f);
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(other);
    EXPECT_EQ(world.ActiveScene().Name(), "Two");
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_NE(world.Find("Newcomer"), nullptr);
}

TEST_F(TemplateTest, ADeferredIncludeIsBuiltWhenFirstShownAndKeptAfter) {
    auto tpl = Template::Load("Deferred/Host");
    ASSERT_TRUE(tpl);
    Entity* host = world.Instantiate(tpl.get());
    ASSERT_NE(host, nullptr);
    Entity* hidden = host->Find("Hidden");
    Entity* shown = host->Find("Shown");
    ASSERT_TRUE(hidden && shown);
    // Hidden: light, in its place, and what the file points at.
    EXPECT_NE(hidden->Deferred(), nullptr);
    // While hidden, the entity is only a placeholder: it has a transform and can be referred to,
    // but the included children and components do not exist yet.
    EXPECT_EQ(hidden->ChildCount(), 0);
    EXPECT_TRUE(hidden->Components().empty());
    EXPECT_EQ(hidden->transform.LocalPosition(), vec3(1, 2, 3));
    auto* h = host->GetComponent<Holder>();
    EXPECT_EQ(h->target.Get(), hidden);
    ASSERT_EQ(h->waypoints.size(), 2u);
    EXPECT_EQ(h->waypoints[0].Get(), hidden);
    EXPECT_EQ(h->waypoints[1].Get(), shown);
    EXPECT_EQ(DumpEntity(*hidden)["deferred"], "Deferred/Part");
    EXPECT_FALSE(DumpEntity(*shown).contains("deferred"));
    // A copy made before it is shown is deferred too, from the same template.
    Entity* copy = world.Instantiate(host);
    Entity* copyHidden = copy->Find("Hidden");
    ASSERT_TRUE(copyHidden);
    EXPECT_NE(copyHidden->Deferred(), nullptr);

    // Shown: built as the included part is everywhere else, its references inside itself, and woken
    // like any entity that becomes active.
    hidden->SetActive(true);
    world.Frame(1 / 30.f);
    EXPECT_EQ(hidden->Deferred(), nullptr);
    EXPECT_EQ(hidden->transform.LocalPosition(), vec3(1, 2, 3)) << "the include's placement stays";
    Entity* inner = hidden->Find("Inner");
    ASSERT_NE(inner, nullptr);
    // The part's root components land on the placeholder itself, which had none before, so
    // references taken to it earlier remain correct.
    auto* outer = hidden->GetComponent<Holder>();
    auto* innerHolder = inner->GetComponent<Holder>();
    ASSERT_TRUE(outer && innerHolder);
    EXPECT_EQ(outer->count, 5);
    EXPECT_EQ(outer->target.Get(), inner);
    EXPECT_EQ(outer->buddy.Get(), innerHolder);
    EXPECT_EQ(innerHolder->count, 9);
    EXPECT_EQ(innerHolder->target.Get(), hidden) << "the part's root is the entity that was hidden";
    EXPECT_EQ(outer->awakeCount, 1);
    EXPECT_EQ(innerHolder->awakeCount, 1);
    EXPECT_TRUE(inner->ActiveInHierarchy());
    EXPECT_EQ(inner->GetWorld(), &world);
    EXPECT_EQ(inner->transform.Position(), hidden->transform.Position());

    // Hidden and shown again: the same entities, built once, woken once.
    outer->count = 77;
    // The 77 written just above is a marker: building the part a second time would bring back the
    // template's 5, or a second child.
    hidden->SetActive(false);
    hidden->SetActive(true);
    EXPECT_EQ(hidden->ChildCount(), 1);
    EXPECT_EQ(hidden->Find("Inner"), inner);
    EXPECT_EQ(outer->count, 77);
    EXPECT_EQ(outer->awakeCount, 1);
    // The copy made before is built from the template, not from what the original became.
    copyHidden->SetActive(true);
    // No frame runs between the activation and this check, so the part must already be there when
    // SetActive returns.
    ASSERT_TRUE(copyHidden->GetComponent<Holder>());
    EXPECT_EQ(copyHidden->GetComponent<Holder>()->count, 5);
    EXPECT_EQ(copyHidden->GetComponent<Holder>()->target.Get(), copyHidden->Find("Inner"));
    // A copy made after it was shown copies what it is.
    Entity* later = world.Instantiate(hidden);
    EXPECT_EQ(later->Deferred(), nullptr);
    ASSERT_TRUE(later->GetComponent<Holder>());
    EXPECT_EQ(later->GetComponent<Holder>()->count, 77);
}

TEST_F(TemplateTest, DumpWritesFieldsAndReferencePaths) {
    auto tpl = Template::Load("Squad");
    ASSERT_TRUE(tpl);
    world.Instantiate(tpl.get());
    auto d = DumpWorld(world, 3, nlohmann::ordered_json::object());
    // Fixed positions work because Squad is the only thing instantiated in this world and Holder
    // is the first component on its root.
    const auto& squad = d["scenes"][0]["entities"][0];
    EXPECT_EQ(squad["name"], "Squad");
    const auto& f = squad["components"][0]["fields"];
    EXPECT_EQ(f["count"], 7);
    // A reference is written as the names from the root down, joined by slashes, and an enum as
    // its name, not its number.
    EXPECT_EQ(f["target"], "Squad/Scout/Eye");
    EXPECT_EQ(f["mood"], "Angry");
    // The colour (1, 0, 0, 1) becomes two hex digits a channel, alpha last: FF, 00, 00, FF.
    EXPECT_EQ(f["tint"], "#FF0000FF");
    EXPECT_EQ(f["waypoints"][1], "Squad/Scout");
    EXPECT_EQ(d["frame"], 3);
}

}  // namespace
}  // namespace engine
