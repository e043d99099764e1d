/*
 * Checks that a filtered world dump keeps the chosen subtrees, the ancestors that lead to them and
 * the chosen component types. A fixture builds one small world; each table row dumps it through
 * DumpWorld with a DumpFilter, and Outline turns the JSON into a short string to compare with the
 * expected shape. Another test compares a filtered entity with the same entity in an unfiltered
 * dump. The last one needs no world: it checks that script lines and command line options are
 * parsed into the same kind of filter, and that malformed ones are refused.
 */
#include <gtest/gtest.h>

#include "engine/app/Options.h"
#include "engine/app/Script.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/WorldDump.h"

namespace engine {
namespace {

// One of two component types, so that a filter can keep one and drop the other. Its registered
// name is what scripts and options below refer to.
class DumpMark : public Component {
    STILLCUT_COMPONENT(DumpMark)
public:
    int value = 1;
    void Fields(FieldVisitor& v) override { v("value", value); }
};
STILLCUT_REGISTER_COMPONENT(DumpMark);

class DumpTally : public Component {
    STILLCUT_COMPONENT(DumpTally)
public:
    int count = 0;
    void Fields(FieldVisitor& v) override { v("count", count); }
};
STILLCUT_REGISTER_COMPONENT(DumpTally);

// An entity list written as name{components}[children], siblings separated by spaces: the shape of
// what a dump holds, to compare with the shape a filter should leave.
std::string Outline(const nlohmann::ordered_json& list) {
    std::string out;
    for (const auto& e : list) {
        // The separator depends on what is already written, so the first sibling gets no leading
        // space.
        if (!out.empty()) out += ' ';
        out += e["name"].get<std::string>();
        // Empty braces and brackets are left out: an entity without components but with a child
        // reads Skin0[Hand{DumpTally}].
        if (!e["components"].empty()) {
            out += '{';
            for (size_t k = 0; k < e["components"].size(); ++k) {
                if (k) out += ',';
                out += e["components"][k]["type"].get<std::string>();
            }
            out += '}';
        }
        if (!e["children"].empty()) out += '[' + Outline(e["children"]) + ']';
    }
    return out;
}

class WorldDumpFilter : public ::testing::Test {
protected:
    void SetUp() override {
        Entity* canvas = world.CreateEntity("Canvas");
        canvas->AddComponent<DumpMark>();
        Entity* begin = world.CreateEntity("BeginPanel", canvas);
        // The count differs from its default, so comparing this panel between two dumps also
        // covers a changed field value.
        begin->AddComponent<DumpTally>()->count = 3;
        world.CreateEntity("BtnWeapon", begin)->AddComponent<DumpMark>();
        world.CreateEntity("ShopPanel", canvas);
        // A second root of the same name: paths mean the first.
        world.CreateEntity("Canvas")->AddComponent<DumpTally>();
        // The one entity with both component types: a component filter has to split its list, not
        // just keep or drop it whole.
        Entity* player = world.CreateEntity("Player");
        player->AddComponent<DumpMark>();
        player->AddComponent<DumpTally>();
        Entity* skin = world.CreateEntity("Skin0", player);
        world.CreateEntity("Hand", skin)->AddComponent<DumpTally>();
        Entity* overlay = world.CreateEntity("AdOverlay");
        world.CreateEntity("Screen", overlay)->AddComponent<DumpMark>();
        // Moves the overlay and its child out of the scene's entity list into the dump's
        // "persistent" list.
        world.DontDestroyOnLoad(overlay);
    }
    World world{false};
};

TEST_F(WorldDumpFilter, KeepsTheNamedSubtreesTheirAncestorsAndTheNamedComponents) {
    struct Case {
        const char* name;
        // An empty list sets no limit of its kind; it does not mean that nothing is kept.
        std::vector<std::string> entities, components;
        const char* scene;
        const char* persistent;
    };
    // The "both" row shows the two limits combined. Player stays as the ancestor of Skin0 but
    // loses DumpTally, as the component limit applies to ancestors too, and Hand stays with no
    // components. Canvas comes first although it is named second: the output follows the world's
    // order, not the filter's. In the last row Player is kept because the path matched that far.
    const Case cases[] = {
        {"no filter: the whole world", {}, {},
         "Canvas{DumpMark}[BeginPanel{DumpTally}[BtnWeapon{DumpMark}] ShopPanel] Canvas{DumpTally} "
         "Player{DumpMark,DumpTally}[Skin0[Hand{DumpTally}]]",
         "AdOverlay[Screen{DumpMark}]"},
        {"a root, whole", {"Player"}, {}, "Player{DumpMark,DumpTally}[Skin0[Hand{DumpTally}]]", ""},
        {"a deep entity keeps its ancestors but not their other children", {"Canvas/BeginPanel/BtnWeapon"}, {},
         "Canvas{DumpMark}[BeginPanel{DumpTally}[BtnWeapon{DumpMark}]]", ""},
        {"a subtree and an entity inside it: the subtree whole", {"Canvas/BeginPanel", "Canvas/BeginPanel/BtnWeapon"},
         {}, "Canvas{DumpMark}[BeginPanel{DumpTally}[BtnWeapon{DumpMark}]]", ""},
        {"paths in the scene and among the persistent entities", {"AdOverlay/Screen", "Canvas/ShopPanel"}, {},
         "Canvas{DumpMark}[ShopPanel]", "AdOverlay[Screen{DumpMark}]"},
        {"components only: every entity, those components", {}, {"DumpTally"},
         "Canvas[BeginPanel{DumpTally}[BtnWeapon] ShopPanel] Canvas{DumpTally} Player{DumpTally}[Skin0[Hand{DumpTally}]]",
         "AdOverlay[Screen]"},
        {"both", {"Player/Skin0", "Canvas"}, {"DumpMark"},
         "Canvas{DumpMark}[BeginPanel[BtnWeapon{DumpMark}] ShopPanel] Player{DumpMark}[Skin0[Hand]]", ""},
        {"a path naming nothing leaves nothing", {"Player/Skin7", "Nobody"}, {}, "Player{DumpMark,DumpTally}", ""},
    };
    for (const Case& c : cases) {
        const DumpFilter filter{c.entities, c.components};
        LogCapture log;
        const auto d = DumpWorld(world, 4, nlohmann::ordered_json::object(), filter);
        EXPECT_EQ(Outline(d["scenes"][0]["entities"]), c.scene) << c.name;
        EXPECT_EQ(Outline(d["persistent"]), c.persistent) << c.name;
        EXPECT_EQ(d["frame"], 4) << c.name;
        EXPECT_EQ(d.contains("filter"), !filter.Empty()) << c.name;
        for (const std::string& path : c.entities) {
            // These two are the table's only paths that name no entity. Comparing for equality
            // checks both directions: an error for each of them, and none for a path that was
            // found.
            const bool missing = path == "Player/Skin7" || path == "Nobody";
            EXPECT_EQ(log.ContainsError("dump: no entity at " + path), missing) << c.name << ": " << path;
        }
    }
}

TEST_F(WorldDumpFilter, AFilteredEntityIsWrittenAsTheWholeDumpWritesIt) {
    const auto whole = DumpWorld(world, 0, nlohmann::ordered_json::object());
    const auto part = DumpWorld(world, 0, nlohmann::ordered_json::object(), DumpFilter{{"Canvas/BeginPanel"}, {}});
    // BeginPanel is child 0 in both dumps: it is Canvas's first child in the whole one and its
    // only child in the filtered one.
    EXPECT_EQ(part["scenes"][0]["entities"][0]["children"][0], whole["scenes"][0]["entities"][0]["children"][0]);
    EXPECT_EQ(part["filter"]["entities"], nlohmann::ordered_json::array({"Canvas/BeginPanel"}));
    EXPECT_EQ(part["time"], whole["time"]);
}

TEST(DumpFilterLines, ScriptsAndTheCommandLineReadTheFilterAndRefuseBadOnes) {
    Script s;
    ASSERT_EQ(Script::Parse(R"({"frame": 3, "dump": "a.json", "entities": ["Player", "Canvas/BeginPanel"], "components": ["DumpMark"]})",
                            "t", s),
              "");
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].dumpFilter.entities, (std::vector<std::string>{"Player", "Canvas/BeginPanel"}));
    EXPECT_EQ(s.lines[0].dumpFilter.components, (std::vector<std::string>{"DumpMark"}));
    ASSERT_EQ(Script::Parse(R"({"frame": 3, "dump": "a.json"})", "t", s), "");
    EXPECT_TRUE(s.lines[0].dumpFilter.Empty());

    // The refused lines cover empty path parts (doubled, leading or trailing slash, empty name),
    // values of the wrong JSON type, an empty list, an unknown component, and a filter on a line
    // that dumps nothing.
    for (const char* bad : {R"({"frame": 3, "dump": "a.json", "entities": ["Canvas//BeginPanel"]})",
                            R"({"frame": 3, "dump": "a.json", "entities": ["/Player"]})",
                            R"({"frame": 3, "dump": "a.json", "entities": ["Player/"]})",
                            R"({"frame": 3, "dump": "a.json", "entities": [""]})",
                            R"({"frame": 3, "dump": "a.json", "entities": [7]})",
                            R"({"frame": 3, "dump": "a.json", "entities": "Player"})",
                            R"({"frame": 3, "dump": "a.json", "entities": []})",
                            R"({"frame": 3, "dump": "a.json", "components": ["NoSuchComponent"]})",
                            R"({"frame": 3, "key": "a", "entities": ["Player"]})",
                            R"({"frame": 3, "quit": true, "components": ["DumpMark"]})"})
        EXPECT_NE(Script::Parse(bad, "t", s), "") << bad;

    const char* good[] = {"stillcut", "--dump", "d.json", "--dump-entity", "Player", "--dump-entity", "Canvas",
                          "--dump-component", "DumpTally"};
    // The count includes the program name and must match the array. A repeated option adds to the
    // list in the order given.
    ParseResult r = ParseOptions(9, good);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.dumpFilter.entities, (std::vector<std::string>{"Player", "Canvas"}));
    EXPECT_EQ(r.options.dumpFilter.components, (std::vector<std::string>{"DumpTally"}));
    const char* lone[] = {"stillcut", "--dump-entity", "Player"};
    EXPECT_NE(ParseOptions(3, lone).error, "") << "a filter without --dump";
    const char* unknown[] = {"stillcut", "--dump", "d.json", "--dump-component", "Nothing"};
    EXPECT_NE(ParseOptions(5, unknown).error, "");
    const char* empty[] = {"stillcut", "--dump", "d.json", "--dump-entity", "a//b"};
    EXPECT_NE(ParseOptions(5, empty).error, "");
}

}  // namespace
}  // namespace engine
