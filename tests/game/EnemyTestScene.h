#pragma once
// A small game scene for enemy and projectile tests: a game manager that stays out of the way
// (its level loading is not wanted here), the UI manager that counts kills (switched off, so it
// leaves the time scale alone), a player body on the
// ground, and builders for a humanoid enemy with ragdoll bones and for projectile templates.

#include <functional>
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/core/GameManager.h"
#include "game/enemies/EnnemyController.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"

namespace game::testing {

class EnemyScene {
public:
    static constexpr float kDt = 1 / 30.f;
    static constexpr int kEnemyLayer = 10;
    static constexpr int kPlayerLayer = 8;

    engine::World world;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    PlayerController* player = nullptr;
    engine::Entity* ground = nullptr;

    EnemyScene() {
        using namespace engine;
        ground = world.CreateEntity("Ground");
        ground->SetTag("Ground");
        ground->transform.SetPosition({0, -0.5f, 0});
        ground->transform.SetLocalScale({60, 1, 60});
        ground->AddComponent<BoxCollider>();

        Entity* canvas = world.CreateEntity("Canvas");
        ui = canvas->AddComponent<UIManager>();
        ui->SetEnabled(false);  // only its kill count is wanted, not its hold on the time scale

        Entity* p = world.CreateEntity("Player");
        p->SetLayer(kPlayerLayer);
        player = p->AddComponent<PlayerController>();
        player->SetEnabled(false);  // its steering (and the rule of time) stay out of these tests
        auto* body = p->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->SetConstraints(RigidbodyConstraints::FreezeRotation);
        auto* capsule = p->AddComponent<CapsuleCollider>();
        capsule->center = {0, 1, 0};
        capsule->radius = 0.4f;

        Entity* g = world.CreateEntity("GameManager");
        g->SetActive(false);
        gm = g->AddComponent<GameManager>();
        gm->SetEnabled(false);  // no level template: the tests place what they need
        gm->uiManager = ui;
        gm->currentPlayer = player;
        g->SetActive(true);
        ui->gm = gm;
        player->gm = gm;
        player->uIManager = ui;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kDt);
    }
    // Runs frames until `seconds` of scaled time have passed.
    void Seconds(float seconds) {
        const double end = world.time.time + seconds - 1e-4;
        while (world.time.time < end) world.Frame(kDt);
    }
    // Frames until `done` holds (at most `maxSeconds`); returns the scaled time it took.
    double Until(const std::function<bool()>& done, float maxSeconds = 10) {
        const double start = world.time.time;
        while (!done() && world.time.time - start < maxSeconds) world.Frame(kDt);
        return world.time.time - start;
    }

    void StartLevel() { gm->gameStart = true; }

    // A humanoid enemy standing at `position`, turned by `yaw` degrees: the root's kinematic body
    // and capsule, three ragdoll bones with kinematic bodies, a hand holding a gun whose muzzle
    // has a flash, and a loose helmet. `setup` fills the controller before it starts.
    EnnemyController* MakeEnemy(const std::string& name, const engine::vec3& position, float yaw = 0,
                                const std::function<void(EnnemyController&)>& setup = {}) {
        using namespace engine;
        Entity* root = world.CreateEntity(name);
        root->SetActive(false);
        root->SetLayer(kEnemyLayer);
        root->transform.SetPosition(position);
        root->transform.SetRotation(math::Euler(0, yaw, 0));
        auto* e = root->AddComponent<EnnemyController>();
        auto* a = root->AddComponent<Animator>();
        a->controller = Asset<AnimatorController>("Animators/Enemy");
        auto* rb = root->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* capsule = root->AddComponent<CapsuleCollider>();
        capsule->center = {0, 1, 0};
        capsule->radius = 0.3f;

        Entity* body = Bone(root, "Body", {0, 1.1f, 0}, {0.6f, 0.7f, 0.4f}, {0, 0, 0});
        Entity* arm = Bone(body, "ArmR", {0.45f, 0.3f, 0}, {0.2f, 0.6f, 0.2f}, {0, -0.3f, 0});
        Entity* hand = world.CreateEntity("HandR", arm);
        hand->transform.SetLocalPosition({0, -0.6f, 0});
        Bone(root, "LegL", {-0.2f, 0.7f, 0}, {0.2f, 0.65f, 0.2f}, {0, -0.35f, 0});
        // The rest of the humanoid layout the enemy animator poses.
        world.CreateEntity("Head", body)->transform.SetLocalPosition({0, 0.6f, 0});
        world.CreateEntity("ArmL", body)->transform.SetLocalPosition({-0.45f, 0.3f, 0});
        world.CreateEntity("LegR", root)->transform.SetLocalPosition({0.2f, 0.7f, 0});
        Entity* gun = world.CreateEntity("Gun", hand);
        Entity* muzzle = world.CreateEntity("Muzzle", gun);
        muzzle->transform.SetLocalPosition({0, 0, 0.5f});
        auto* flash = muzzle->AddComponent<ParticleSystem>();
        flash->playOnAwake = false;
        flash->looping = false;
        Entity* helmet = world.CreateEntity("Helmet", body);
        helmet->transform.SetLocalPosition({0, 0.6f, 0});

        e->anim = a;
        e->launchProj = muzzle;
        e->muzzleFlash = flash;
        e->objectsToFall = {helmet};
        e->rangeDetectPlayer = 30;
        e->speedRotation = 5;
        e->timeBetweenAttack = 2;
        if (setup) setup(*e);
        root->SetActive(true);
        return e;
    }

    // Bodies of an enemy and its bones, in hierarchy order.
    static std::vector<engine::Rigidbody*> Bodies(EnnemyController* e) {
        return e->GetEntity()->GetComponentsInChildren<engine::Rigidbody>();
    }

    // A projectile template: a kinematic body with a trigger sphere, the projectile component
    // (filled by `setup`), and `pieces` inactive debris children with bodies.
    template <class P>
    static std::shared_ptr<engine::Template> ProjectileTemplate(const std::string& name, int pieces,
                                                                const std::function<void(P&)>& setup = {}) {
        using namespace engine;
        auto tpl = std::make_shared<Template>();
        tpl->name = tpl->path = name;
        auto root = std::make_unique<Entity>(name);
        auto* rb = root->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* sphere = root->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = 0.2f;
        auto* p = root->AddComponent<P>();
        if (setup) setup(*p);
        for (int i = 0; i < pieces; ++i) {
            auto piece = std::make_unique<Entity>("Piece" + std::to_string(i));
            piece->SetActive(false);
            piece->transform.SetLocalPosition({0, 0, 0.2f * static_cast<float>(i)});
            piece->AddComponent<Rigidbody>()->useGravity = false;
            root->AdoptChild(std::move(piece));
        }
        tpl->roots.push_back(std::move(root));
        return tpl;
    }

    // An effect template that marks where it was spawned.
    static std::shared_ptr<engine::Template> MarkerTemplate(const std::string& name) {
        auto tpl = std::make_shared<engine::Template>();
        tpl->name = tpl->path = name;
        tpl->roots.push_back(std::make_unique<engine::Entity>(name));
        return tpl;
    }

    int CountNamed(const std::string& name) {
        int n = 0;
        world.ForEachEntity([&](engine::Entity& e) { n += e.Name() == name && !e.PendingDestroy(); });
        return n;
    }
    std::vector<engine::Entity*> Named(const std::string& name) {
        std::vector<engine::Entity*> out;
        world.ForEachEntity([&](engine::Entity& e) {
            if (e.Name() == name && !e.PendingDestroy()) out.push_back(&e);
        });
        return out;
    }

private:
    engine::Entity* Bone(engine::Entity* parent, const std::string& name, const engine::vec3& local,
                         const engine::vec3& size, const engine::vec3& center) {
        using namespace engine;
        Entity* bone = world.CreateEntity(name, parent);
        bone->SetLayer(kEnemyLayer);
        bone->transform.SetLocalPosition(local);
        auto* rb = bone->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        auto* box = bone->AddComponent<BoxCollider>();
        box->size = size;
        box->center = center;
        return bone;
    }
};

}  // namespace game::testing
