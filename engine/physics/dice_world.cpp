#include "engine/physics/dice_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

float Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

Vec3 Vec3::normalized() const {
    const float l = length();
    return l > 0.0f ? Vec3(x / l, y / l, z / l) : Vec3();
}

namespace {
btVector3 bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 from_bt(const btVector3& v) {
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
constexpr double SUBSTEP = 1.0 / 240.0;
constexpr float CONTACT_DISTANCE = 0.02f;
} // namespace

struct DiceWorld::Impl {
    struct Body {
        std::unique_ptr<btBoxShape> shape;
        // No motion state: the world would write every moving body's interpolated pose into it each
        // substep, and the pose is read from the body itself.
        std::unique_ptr<btRigidBody> body;
        float mass = 0.0f;
        bool frozen = false;
        int contacts = 0;
    };
    // Two bodies touching, lower id first, with the bodies themselves (each body's collision object
    // points at its Body, whose place in the map holds while it lives).
    struct Touch {
        BodyId a = NO_BODY, b = NO_BODY;
        Body* x = nullptr;
        Body* y = nullptr;
        bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const Touch& o) const { return a == o.a && b == o.b; }
    };

    // The table holds a few dice among the fighters' proxies, so the contact pools start small (the
    // default fills megabytes at start); a pool that runs out takes more from the heap, as before.
    static btDefaultCollisionConstructionInfo pool_sizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::unordered_map<BodyId, Body> bodies;
    BodyId next_id = 1;
    // Boxes with mass that are not frozen.
    size_t moving = 0;
    // Pairs touching after the last step and the step being made, each sorted.
    std::vector<Touch> touching;
    std::vector<Touch> now;
    // Bodies that touched one removed since the last step.
    std::vector<BodyId> bereft;

    // A die's tick asks several things of its own body in a row: the last body found is kept (a
    // body's place in the map holds while it lives; removing it forgets it).
    BodyId last_id = NO_BODY;
    Body* last_found = nullptr;

    Body* find(BodyId id) {
        if (id == last_id) return last_found;
        auto it = bodies.find(id);
        if (it == bodies.end()) return nullptr;
        last_id = id;
        last_found = &it->second;
        return last_found;
    }
    // Entries of removed bodies, their bodies gone, kept for the next bodies added: dice come and go
    // with every throw, and a kept entry makes adding one allocate nothing of ours.
    using Entry = std::unordered_map<BodyId, Body>::node_type;
    std::vector<Entry> spare;

    void erase(std::unordered_map<BodyId, Body>::iterator it) {
        if (it->first == last_id) {
            last_id = NO_BODY;
            last_found = nullptr;
        }
        Entry entry = bodies.extract(it);
        entry.mapped() = Body{};
        spare.push_back(std::move(entry));
    }
    std::unordered_map<BodyId, Body>::iterator insert(BodyId id, Body&& body) {
        if (spare.empty()) return bodies.emplace(id, std::move(body)).first;
        Entry entry = std::move(spare.back());
        spare.pop_back();
        entry.key() = id;
        entry.mapped() = std::move(body);
        return bodies.insert(std::move(entry)).position;
    }
};

namespace {
// A static body (the table, a proxy, a frozen die) rests: the world neither moves it nor updates its
// bounds each substep, though moving bodies still strike it.
void rest_static(btRigidBody* body) {
    body->forceActivationState(ISLAND_SLEEPING);
}
} // namespace

DiceWorld::DiceWorld() : impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(btVector3(0.0f, -GRAVITY, 0.0f));
    // Only bodies that move have their bounds updated; a static body's are set when it is placed,
    // moved or scaled.
    impl_->world.setForceUpdateAllAabbs(false);
}

DiceWorld::~DiceWorld() {
    for (auto& [id, b] : impl_->bodies)
        impl_->world.removeRigidBody(b.body.get());
}

DiceWorld::BodyId DiceWorld::add_box(const Vec3& half, float mass, const Vec3& position, float friction,
                                     float restitution) {
    Impl::Body b;
    b.mass = mass > 0.0f ? mass : 0.0f;
    b.shape = std::make_unique<btBoxShape>(bt(half));
    btTransform t;
    t.setIdentity();
    t.setOrigin(bt(position));
    btVector3 inertia(0, 0, 0);
    if (b.mass > 0.0f) b.shape->calculateLocalInertia(b.mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, b.shape.get(), inertia);
    info.m_startWorldTransform = t;
    info.m_friction = friction;
    info.m_restitution = restitution;
    info.m_linearDamping = 0.05f;
    info.m_angularDamping = 0.1f;
    b.body = std::make_unique<btRigidBody>(info);
    const BodyId id = impl_->next_id++;
    b.body->setUserIndex(static_cast<int>(id));
    if (b.mass > 0.0f) {
        // Continuous collision only for a box fast enough to sink more than half its own size into
        // another within one substep (the depth from which it could come out on the far side); a
        // slower box is caught by the discrete test alone.
        const float smallest = std::min({half.x, half.y, half.z});
        b.body->setCcdMotionThreshold(smallest);
        b.body->setCcdSweptSphereRadius(smallest * 0.8f);
    }
    impl_->world.addRigidBody(b.body.get());
    if (b.mass > 0.0f)
        ++impl_->moving;
    else
        rest_static(b.body.get());
    const auto it = impl_->insert(id, std::move(b));
    it->second.body->setUserPointer(&it->second);
    return id;
}

void DiceWorld::remove_body(BodyId id) {
    auto it = impl_->bodies.find(id);
    if (it == impl_->bodies.end()) return;
    const btCollisionObject* gone = it->second.body.get();
    impl_->world.removeRigidBody(it->second.body.get());
    // A contact made ahead of a fast box (not one of a touching pair) stays in the dispatcher until the
    // next substep, and a step too short for a substep reads it again. Emptied now, it is never read as
    // a touch of whatever body the allocator later puts where this one was.
    for (int i = 0; i < impl_->dispatcher.getNumManifolds(); ++i)
        if (btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
            m->getBody0() == gone || m->getBody1() == gone)
            m->clearManifold();
    if (it->second.mass > 0.0f && !it->second.frozen) --impl_->moving;
    impl_->erase(it);
    // Its partners keep their count until the next step, which clears it.
    std::erase_if(impl_->touching, [this, id](const Impl::Touch& t) {
        if (t.a != id && t.b != id) return false;
        impl_->bereft.push_back(t.a == id ? t.b : t.a);
        return true;
    });
}

size_t DiceWorld::moving_count() const {
    return impl_->moving;
}

bool DiceWorld::has_body(BodyId id) const {
    return impl_->find(id) != nullptr;
}

size_t DiceWorld::body_count() const {
    return impl_->bodies.size();
}

void DiceWorld::set_box_scale(BodyId id, const Vec3& scale) {
    if (Impl::Body* b = impl_->find(id)) {
        b->shape->setLocalScaling(bt(scale));
        impl_->world.updateSingleAabb(b->body.get());
    }
}

Vec3 DiceWorld::get_position(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr ? from_bt(b->body->getWorldTransform().getOrigin()) : Vec3();
}

void DiceWorld::set_position(BodyId id, const Vec3& p) {
    Impl::Body* b = impl_->find(id);
    if (b == nullptr) return;
    btTransform t = b->body->getWorldTransform();
    t.setOrigin(bt(p));
    b->body->setWorldTransform(t);
    impl_->world.updateSingleAabb(b->body.get());
}

void DiceWorld::set_orientation(BodyId id, const Vec3& axis, float angle) {
    Impl::Body* b = impl_->find(id);
    if (b == nullptr) return;
    btTransform t = b->body->getWorldTransform();
    const Vec3 n = axis.normalized();
    t.setRotation(n.length() > 0.0f ? btQuaternion(bt(n), angle) : btQuaternion::getIdentity());
    b->body->setWorldTransform(t);
    impl_->world.updateSingleAabb(b->body.get());
}

std::array<Vec3, 3> DiceWorld::get_axes(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    if (b == nullptr) return {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    const btMatrix3x3& m = b->body->getWorldTransform().getBasis();
    return {from_bt(m.getColumn(0)), from_bt(m.getColumn(1)), from_bt(m.getColumn(2))};
}

Vec3 DiceWorld::get_linear_velocity(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr ? from_bt(b->body->getLinearVelocity()) : Vec3();
}

void DiceWorld::set_linear_velocity(BodyId id, const Vec3& v) {
    if (Impl::Body* b = impl_->find(id); b != nullptr && !b->frozen) {
        b->body->activate(true);
        b->body->setLinearVelocity(bt(v));
    }
}

Vec3 DiceWorld::get_angular_velocity(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr ? from_bt(b->body->getAngularVelocity()) : Vec3();
}

void DiceWorld::set_angular_velocity(BodyId id, const Vec3& w) {
    if (Impl::Body* b = impl_->find(id); b != nullptr && !b->frozen) {
        b->body->activate(true);
        b->body->setAngularVelocity(bt(w));
    }
}

void DiceWorld::apply_central_impulse(BodyId id, const Vec3& impulse) {
    if (Impl::Body* b = impl_->find(id); b != nullptr && !b->frozen && b->mass > 0.0f) {
        b->body->activate(true);
        b->body->applyCentralImpulse(bt(impulse));
    }
}

void DiceWorld::apply_torque_impulse(BodyId id, const Vec3& torque) {
    if (Impl::Body* b = impl_->find(id); b != nullptr && !b->frozen && b->mass > 0.0f) {
        b->body->activate(true);
        b->body->applyTorqueImpulse(bt(torque));
    }
}

float DiceWorld::get_mass(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr ? b->mass : 0.0f;
}

void DiceWorld::set_frozen(BodyId id, bool frozen) {
    Impl::Body* b = impl_->find(id);
    if (b == nullptr || b->mass <= 0.0f || b->frozen == frozen) return;
    b->frozen = frozen;
    btRigidBody* body = b->body.get();
    impl_->world.removeRigidBody(body);
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
    if (frozen) {
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        --impl_->moving;
    } else {
        btVector3 inertia(0, 0, 0);
        b->shape->calculateLocalInertia(b->mass, inertia);
        body->setMassProps(b->mass, inertia);
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
        body->forceActivationState(ACTIVE_TAG);
        body->setDeactivationTime(0.0f);
        ++impl_->moving;
    }
    body->updateInertiaTensor();
    impl_->world.addRigidBody(body);
    if (frozen) {
        rest_static(body);
        impl_->world.updateSingleAabb(body);
    }
}

bool DiceWorld::is_frozen(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr && b->frozen;
}

bool DiceWorld::is_sleeping(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr && b->mass > 0.0f && !b->frozen && b->body->getActivationState() == ISLAND_SLEEPING;
}

int DiceWorld::get_contact_count(BodyId id) const {
    const Impl::Body* b = impl_->find(id);
    return b != nullptr ? b->contacts : 0;
}

void DiceWorld::step(double dt) {
    started_.clear();
    // Only the bodies of the last step's pairs count contacts.
    for (const Impl::Touch& t : impl_->touching)
        t.x->contacts = t.y->contacts = 0;
    for (const BodyId id : impl_->bereft)
        if (Impl::Body* b = impl_->find(id)) b->contacts = 0;
    impl_->bereft.clear();
    if (impl_->moving == 0) {
        // Static bodies never touch one another: after a step nothing would touch.
        impl_->touching.clear();
        return;
    }
    if (dt > 0.0) {
        const int max_substeps = static_cast<int>(std::ceil(dt / SUBSTEP)) + 1;
        impl_->world.stepSimulation(static_cast<btScalar>(dt), max_substeps, static_cast<btScalar>(SUBSTEP));
    }
    std::vector<Impl::Touch>& now = impl_->now;
    now.clear();
    // A contact that names a removed body was emptied as the body went (remove_body), so every
    // contact read here is between bodies the world still holds.
    const int manifolds = impl_->dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = impl_->dispatcher.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int c = 0; c < m->getNumContacts() && !touching; ++c)
            touching = m->getContactPoint(c).getDistance() <= CONTACT_DISTANCE;
        if (!touching) continue;
        Impl::Touch t{m->getBody0()->getUserIndex(), m->getBody1()->getUserIndex(),
                      static_cast<Impl::Body*>(m->getBody0()->getUserPointer()),
                      static_cast<Impl::Body*>(m->getBody1()->getUserPointer())};
        if (t.a > t.b) {
            std::swap(t.a, t.b);
            std::swap(t.x, t.y);
        }
        now.push_back(t);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    for (const Impl::Touch& t : now) {
        ++t.x->contacts;
        ++t.y->contacts;
    }
    // Pairs touching now that did not after the last step.
    auto before = impl_->touching.begin();
    for (const Impl::Touch& t : now) {
        while (before != impl_->touching.end() && *before < t)
            ++before;
        if (before == impl_->touching.end() || !(*before == t)) started_.emplace_back(t.a, t.b);
    }
    std::swap(impl_->touching, now);
}

bool DiceWorld::ray_hits(const Vec3& from, const Vec3& to, BodyId ignore) const {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& a, const btVector3& b, int skip)
            : btCollisionWorld::ClosestRayResultCallback(a, b), skip_index(skip) {}
        int skip_index;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (obj != nullptr && obj->getUserIndex() == skip_index) return false;
            return btCollisionWorld::ClosestRayResultCallback::needsCollision(proxy);
        }
    };
    Callback cb(bt(from), bt(to), static_cast<int>(ignore));
    impl_->world.rayTest(bt(from), bt(to), cb);
    return cb.hasHit();
}

// --- camera ------------------------------------------------------------------------------------

namespace {
float focal_pixels(const DiceCamera& c) {
    const float half = static_cast<float>(c.vertical_fov_deg * std::numbers::pi / 360.0);
    return (c.viewport_height / 2.0f) / std::tan(half);
}
} // namespace

Vec3 DiceCamera::project_position(float px, float py, float depth) const {
    const float f = focal_pixels(*this);
    // The camera looks down -y; screen right is +x, screen down is +z.
    const Vec3 dir =
        Vec3((px - viewport_width / 2.0f) / f, -1.0f, (py - viewport_height / 2.0f) / f).normalized();
    return position + dir * depth;
}

std::pair<float, float> DiceCamera::unproject_position(const Vec3& p) const {
    const float f = focal_pixels(*this);
    const float down = position.y - p.y;
    if (down <= 0.0001f) return {viewport_width / 2.0f, viewport_height / 2.0f};
    return {viewport_width / 2.0f + (p.x - position.x) / down * f,
            viewport_height / 2.0f + (p.z - position.z) / down * f};
}

float DiceCamera::pixels_per_unit(float distance) const {
    return distance > 0.0001f ? focal_pixels(*this) / distance : 0.0f;
}

} // namespace engine
