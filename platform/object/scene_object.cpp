/*
 * Builds, links, copies and tears down trees of scene objects, and keeps the table of layer names.
 * A scene owns its root objects, a parent its children and an object its components, so a move
 * takes the object's unique_ptr out of one list (TakeFromParent) and puts it into another
 * (AttachTo). Creation, reparenting and instantiation end in UpdateActiveState, which works out
 * the effective active state and sends a change down the tree through PropagateActivation.
 * Component callbacks may rearrange or destroy objects, so the activation and reparenting code
 * holds weak Refs across them. Destruction runs the callbacks of the whole subtree before it is
 * unlinked and freed.
 */
#include "platform/object/scene_object.h"

#include <algorithm>
#include <array>

#include "platform/log/log.h"
#include "platform/loop/engine.h"
#include "platform/loop/scene.h"

namespace platform {

// ---------------------------------------------------------------------------------------------
// Layers

namespace {
// One table for the process, filled on first use. Slots without a default, such as 3 and 6 to 31,
// hold an empty string, which stands for "unnamed".
std::array<std::string, Layers::kCount>& LayerNames() {
    static std::array<std::string, Layers::kCount> names = [] {
        std::array<std::string, Layers::kCount> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

// An index outside the table gives an empty string, the same answer as an unnamed layer. A valid
// index gives a reference to the live slot, so a later SetName shows through it.
const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return LayerNames()[static_cast<std::size_t>(layer)];
}

int Layers::NameToLayer(const std::string& name) {
    // Unnamed slots hold "", so without this test an empty name would match the first of them (3
    // with the defaults) instead of answering -1.
    if (name.empty()) return -1;
    auto& n = LayerNames();
    // The search goes upwards, so when two layers share a name the lower index wins.
    for (int i = 0; i < kCount; ++i)
        if (n[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount)
        throw std::out_of_range("layer index " + std::to_string(layer) + " is outside 0..31");
    LayerNames()[static_cast<std::size_t>(layer)] = std::move(name);
}

void Layers::ResetToDefaults() {
    auto& n = LayerNames();
    // Clearing first also drops names that SetName gave to layers without a default.
    n.fill("");
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string> names) {
    std::uint32_t m = 0;
    for (auto& n : names) {
        int l = NameToLayer(n);
        // Layer l becomes bit l: {"Default", "UI"} gives 1 | 32 = 33. The shift is on an unsigned
        // 1, so layer 31 can use the top bit. A repeated name changes nothing.
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

// ---------------------------------------------------------------------------------------------
// Creation

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
    // The transform is an ordinary component, owned by components_ and put at index 0; transform_
    // is only a shortcut to it. ReplaceTransform relies on that position.
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children go first so that nothing below outlives its parent's components.
    children_.clear();
    components_.clear();
}

namespace {
// Answers the active scene, creating and activating an empty one when the engine has none, so
// objects can be made before any scene was set up. Throws when no engine is running.
Scene& SceneForNewObjects() {
    Engine* e = Engine::Current();
    if (!e) throw std::logic_error("No engine is running; scene objects need one");
    if (!e->ActiveScene()) {
        Scene& s = e->CreateScene("Untitled");
        e->SetActiveScene(s);
        e->ActivateScene(s);
    }
    return *e->ActiveScene();
}
}  // namespace

SceneObject& SceneObject::Create(const std::string& name) {
    return SceneForNewObjects().CreateObject(name);
}

std::unique_ptr<SceneObject> SceneObject::CreateTemplate(const std::string& name) {
    // The caller owns the result. With neither scene nor parent, UpdateActiveState works out false
    // for it, so its components get no activation.
    return std::unique_ptr<SceneObject>(new SceneObject(name));
}

SceneObject& Scene::CreateObject(const std::string& name) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(name));
    SceneObject& ref = *obj;
    // The scene pointer must be set before UpdateActiveState, which reads the scene's loaded_ flag
    // for a root. The object is also in roots_ by then, so a callback that moves or destroys it
    // finds it where TakeFromParent looks.
    ref.scene_ = this;
    roots_.push_back(std::move(obj));
    ref.UpdateActiveState();
    return ref;
}

Transform& SceneObject::UseTransform(const TypeInfo& type) {
    // Compares for the exact class. A transform of a subclass of `type` is still replaced, unlike
    // in the template overload, which accepts a subclass.
    if (&transform_->GetType() == &type) return *transform_;
    if (!type.IsA(Transform::StaticType()))
        throw std::invalid_argument(type.FullName() + " is not a transform class");
    auto obj = type.Create();
    auto* t = dynamic_cast<Transform*>(obj.get());
    if (!t) throw std::invalid_argument(type.FullName() + " is not a transform class");
    // Ownership leaves `obj` only after the cast succeeded; on the throw above, `obj` still frees
    // the instance.
    obj.release();
    std::unique_ptr<Transform> fresh(t);
    ReplaceTransform(std::move(fresh));
    return *transform_;
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    // The local pose has to be read before the assignment to components_[0], which frees the old
    // transform.
    t->SetLocalPosition(transform_->LocalPosition());
    t->SetLocalRotation(transform_->LocalRotation());
    t->SetLocalScale(transform_->LocalScale());
    t->owner_ = this;
    Transform* fresh = t.get();
    components_[0] = std::move(t);
    transform_ = fresh;
}

// ---------------------------------------------------------------------------------------------
// Components

Component* SceneObject::AddComponentInstance(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    // Once the subtree is being destroyed its callbacks are already under way, so a component
    // added now could miss its own.
    if (destroying_)
        throw std::logic_error("Cannot add a component to object '" + Name() +
                               "' while it is destroyed");
    const TypeInfo& type = c->GetType();
    // One-per-object applies to the classes along the chain that carry the attribute themselves,
    // and to their subclasses. Found once, not per component already there.
    std::array<const TypeInfo*, 4> few{};
    std::vector<const TypeInfo*> many;  // only for unusually long chains of carriers
    std::size_t carrierCount = 0;
    // Collects the classes from `type` up to its root that carry the attribute themselves. If A
    // carries it and B derives from A, an A already there blocks a B, and a B blocks an A. If only
    // B carries it, an existing plain A does not block a B.
    for (const TypeInfo* t = &type; t; t = t->Base())
        for (auto& a : t->OwnAttributes())
            if (dynamic_cast<const DisallowMultipleComponent*>(a.get())) {
                if (carrierCount < few.size())
                    few[carrierCount] = t;
                else
                    many.push_back(t);
                ++carrierCount;
                // One attribute is enough to list the class; going on could list the same class
                // twice.
                break;
            }
    if (carrierCount > 0) {
        for (auto& existing : components_) {
            // A component in the middle of its destruction no longer counts, so its callbacks can
            // already add a successor.
            if (existing->destroying_) continue;
            const TypeInfo& et = existing->GetType();
            for (std::size_t k = 0; k < carrierCount; ++k) {
                // The first four carriers are in `few` and the rest in `many`: k = 5 reads
                // many[1].
                const TypeInfo* t = k < few.size() ? few[k] : many[k - few.size()];
                if (et.IsA(*t)) {
                    Log::Warning("Can't add component '" + type.FullName() + "' to object '" +
                                     Name() + "': it already has one of class " + t->FullName(),
                                 this);
                    // `c` still owns the rejected component, so it is freed on return and the
                    // caller must not use a pointer kept to it.
                    return nullptr;
                }
            }
        }
    }
    // The owner is set and the component listed before OnAttached, so that callback can already
    // reach its object and its siblings.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    Engine::Guard(raw, [raw] { raw->OnAttached(); });
    // On an inactive object this call is left out; PropagateActivation makes it when the object
    // becomes active.
    if (active_in_hierarchy_) raw->OnOwnerActivated();
    return raw;
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    auto obj = type.Create();
    auto* comp = dynamic_cast<Component*>(obj.get());
    if (!comp) throw std::invalid_argument("Class " + type.FullName() + " is not a component");
    // The cast pointer takes over ownership from here. Releasing before the check would leak an
    // object of a wrong class.
    obj.release();
    return AddComponentInstance(std::unique_ptr<Component>(comp));
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
    // Subclasses match too, and the first match in component order wins. Components being
    // destroyed are passed over, as in the other lookups.
    for (auto& c : components_)
        if (!c->destroying_ && c->GetType().IsA(type)) return c.get();
    return nullptr;
}

Component* SceneObject::GetComponentExact(const TypeInfo& type) const {
    // Compares addresses, as each class has a single TypeInfo, so a subclass does not match.
    for (auto& c : components_)
        if (!c->destroying_ && &c->GetType() == &type) return c.get();
    return nullptr;
}

std::vector<Component*> SceneObject::GetComponents(const TypeInfo& type) const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (!c->destroying_ && c->GetType().IsA(type)) out.push_back(c.get());
    return out;
}

void SceneObject::DestroyComponent(Component& c) {
    Ref<Component> ref(&c);
    // Set before the callbacks, so lookups and the one-per-object test already treat the component
    // as gone while it says goodbye.
    c.destroying_ = true;
    c.OnOwnerDeactivated();
    c.OnComponentDestroying();
    // A callback may have destroyed the component, perhaps along with this whole object; then
    // neither `c` nor components_ may be touched.
    if (!ref.IsAlive()) return;
    // The position is looked up only now because the callbacks may have added or removed
    // components. Erasing the entry frees the component.
    auto it = std::find_if(components_.begin(), components_.end(),
                           [&](auto& p) { return p.get() == &c; });
    if (it != components_.end()) components_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Activity

void SceneObject::SetActive(bool value) {
    if (active_self_ == value) return;
    active_self_ = value;
    UpdateActiveState();
}

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::kCount)
        throw std::out_of_range("A layer must be in 0..31, got " + std::to_string(layer));
    layer_ = layer;
}

// The effective state needs the object's own flag and an active parent or, for a root, a loaded
// scene. An object with its own flag on under an inactive parent is therefore inactive. A root
// template has neither parent nor scene and comes out inactive. Callers must have set parent_ and
// scene_ first.
void SceneObject::UpdateActiveState() {
    if (destroying_) return;
    bool now =
        active_self_ && (parent_ ? parent_->active_in_hierarchy_ : (scene_ && scene_->loaded_));
    // Only a real change goes on, so repeated calls are harmless and an unchanged object's subtree
    // is not visited.
    if (now != active_in_hierarchy_) PropagateActivation(now);
}

// Stores the new state, tells this object's components, then lets each child work out its own
// state. A callback may add, remove or destroy anything here, including this object, hence the
// handle to itself and the copied lists.
void SceneObject::PropagateActivation(bool nowActive) {
    Ref<SceneObject> self(this);
    active_in_hierarchy_ = nowActive;
    // Iterating components_ directly would break when a callback adds a component and the vector
    // reallocates. Components added meanwhile are not in this list; AddComponentInstance activates
    // them itself.
    std::vector<Ref<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || c->owner_ != this || c->destroying_) continue;
        // The nested call has already told the components about the newer state. Going on would
        // send them the outdated one last.
        if (active_in_hierarchy_ != nowActive) return;  // a callback changed our state again
        if (nowActive)
            c->OnOwnerActivated();
        else
            c->OnOwnerDeactivated();
        if (!self.IsAlive()) return;
    }
    // Children follow after the components, so a parent's components are told before those of its
    // children.
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(children_.size());
    for (auto& k : children_) kids.emplace_back(k.get());
    for (auto& r : kids) {
        SceneObject* k = r.Get();
        // A child that a callback moved elsewhere got its state from that move.
        if (!k || k->parent_ != this) continue;
        k->UpdateActiveState();
        if (!self.IsAlive()) return;
    }
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

SceneObject& SceneObject::Child(int index) const {
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range("Child index " + std::to_string(index) + " out of range for '" +
                                Name() + "'");
    return *children_[static_cast<std::size_t>(index)];
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    // Starts at the object itself, so an object counts as its own child. SetParent relies on this
    // to refuse an object as its own parent.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

// Unlinks the object from its parent or scene roots and hands its ownership to the caller. Answers
// null for a root template, whose owner is outside the tree. scene_ stays as it was, so a caller
// that keeps the object must follow with AttachTo.
std::unique_ptr<SceneObject> SceneObject::TakeFromParent() {
    auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    if (!parent_ && !scene_) return nullptr;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<SceneObject> self = std::move(*it);
    list.erase(it);
    parent_ = nullptr;
    return self;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    // Each object stores its own scene pointer, so the whole subtree has to be rewritten. Null
    // makes it a template.
    scene_ = scene;
    for (auto& k : children_) k->SetSceneRecursive(scene);
}

// Takes ownership and appends the object as the last sibling. With a null parent, `scene` must not
// be null. The active state is left alone; callers run UpdateActiveState afterwards.
void SceneObject::AttachTo(SceneObject* parent, Scene* scene, std::unique_ptr<SceneObject> self) {
    parent_ = parent;
    ++hierarchy_version_;
    // The new ancestors of a watched transform are watched too, before the change is journaled.
    if (transform_->IsWatched()) transform_->Watch();
    // A new parent moves the object in the world even where its local pose stays.
    transform_->MarkChanged();
    SetSceneRecursive(scene);
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        scene->roots_.push_back(std::move(self));
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
    // Already in place. A null parent with no scene is not settled here but by the template checks
    // below.
    if (parent == parent_ && (parent || scene_)) return;
    // A cycle would make the objects own each other, cut off from the scene.
    if (parent && parent->IsChildOf(*this))
        throw std::invalid_argument("Cannot make '" + Name() + "' a child of its own descendant '" +
                                    parent->Name() + "'");
    if (!parent && !scene_ && !parent_) return;
    Scene* target = parent ? parent->scene_ : (scene_ ? scene_ : nullptr);
    // Reached by a template that sits under another template: it has a parent to leave but no
    // scene to go to.
    if (!parent && !target)
        throw std::logic_error("A template object cannot be moved to a scene root");
    // World values depend on the current ancestors, so they are read before the object is
    // unlinked.
    glm::vec3 pos = transform_->Position();
    glm::quat rot = transform_->Rotation();
    glm::vec3 scale = transform_->LossyScale();
    auto placement = transform_->CapturePlacement();
    auto self = TakeFromParent();
    // A root template has no list to be taken from, so the call ends with nothing changed.
    // AddTemplateChild is the way to nest one.
    if (!self) return;
    AttachTo(parent, target, std::move(self));
    if (worldPositionStays) {
        transform_->SetPosition(pos);
        transform_->SetRotation(rot);
        glm::vec3 ps = parent ? parent->transform_->LossyScale() : glm::vec3(1.0f);
        glm::vec3 ls = transform_->LocalScale();
        // Divides the old world scale by the new parent's, axis by axis: world 2 under a parent of
        // 4 gives local 0.5. Where the parent's scale is 0 no quotient exists, and the local scale
        // stays.
        for (int i = 0; i < 3; ++i) ls[i] = ps[i] != 0.0f ? scale[i] / ps[i] : ls[i];
        transform_->SetLocalScale(ls);
    }
    if (placement) transform_->RestorePlacement(*placement, worldPositionStays);
    // OnParentChanged may destroy this object, so the handle is asked before the active state is
    // updated.
    Ref<SceneObject> alive(this);
    NotifyParentChanged();
    if (alive.IsAlive()) UpdateActiveState();
}

// Gathers the components of the whole subtree before calling the first one. The raw pointers in
// `walk` are used only while no callback has run; afterwards the Refs skip components that an
// earlier callback destroyed. The stack takes later children first, so the calls do not follow
// sibling order.
void SceneObject::NotifyParentChanged() {
    std::vector<Ref<Component>> comps;
    std::vector<SceneObject*> walk{this};
    while (!walk.empty()) {
        SceneObject* o = walk.back();
        walk.pop_back();
        for (auto& c : o->components_) comps.emplace_back(c.get());
        for (auto& k : o->children_) walk.push_back(k.get());
    }
    for (auto& c : comps)
        if (Component* comp = c.Get()) comp->OnParentChanged();
}

SceneObject& SceneObject::CreateChild(const std::string& name) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(name));
    SceneObject& ref = *obj;
    // Passing this object's scene_ makes the child a template when this object is one, as the
    // pointer is then null.
    ref.AttachTo(this, scene_, std::move(obj));
    ref.UpdateActiveState();
    return ref;
}

int SceneObject::SiblingIndex() const {
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return 0;
    for (std::size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    // Also the answer for a root template, so 0 does not prove that the object is in a list.
    return 0;
}

void SceneObject::SetSiblingIndex(int index) {
    auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    int cur = SiblingIndex();
    int n = static_cast<int>(list->size());
    // Negative indices become 0 and too large ones the last place.
    index = std::clamp(index, 0, n - 1);
    if (cur == index) return;
    auto self = std::move((*list)[static_cast<std::size_t>(cur)]);
    // Erasing first makes `index` the final position: moving B to 2 in A B C D leaves A C D, then
    // gives A C B D.
    list->erase(list->begin() + cur);
    list->insert(list->begin() + index, std::move(self));
}

void SceneObject::SetAsLastSibling() {
    const auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

// Follows the path one name at a time through direct children. Among siblings of the same name
// only the first is tried, without going back, so "a/b" fails when the first "a" has no "b" even
// if a second one does. Inactive objects are found too.
SceneObject* SceneObject::Find(const std::string& path) const {
    const SceneObject* cur = this;
    std::size_t start = 0;
    while (cur && start <= path.size()) {
        auto end = path.find('/', start);
        std::string part =
            path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const SceneObject* next = nullptr;
        for (auto& k : cur->children_)
            if (k->Name() == part) {
                next = k.get();
                break;
            }
        cur = next;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return const_cast<SceneObject*>(cur == this ? nullptr : cur);
}

void SceneObject::Walk(const std::function<bool(const SceneObject&)>& visit) const {
    // False skips only this object's descendants; the walk goes on with its siblings. A visitor
    // that wants to stop altogether must keep answering false, as GetComponentInChildren does.
    if (!visit(*this)) return;
    for (auto& k : children_) k->Walk(visit);
}

void SceneObject::MarkSurviveSceneLoads() {
    Engine* e = Engine::Current();
    if (!e || !scene_) return;
    if (parent_) {
        Log::Warning("Only root objects survive scene loads: '" + Name() + "' has a parent", this);
        return;
    }
    Scene& target = e->SurvivorScene();
    // Already there, so a second call does not move it to the end of the roots.
    if (scene_ == &target) return;
    auto self = TakeFromParent();
    AttachTo(nullptr, &target, std::move(self));
    // The object now depends on the target scene's loaded_ flag, so its state is worked out again.
    UpdateActiveState();
}

// ---------------------------------------------------------------------------------------------
// Instantiation

std::unique_ptr<SceneObject> SceneObject::CloneTree(const SceneObject& src, CloneMap& map,
                                                    std::vector<ComponentCopy>& copies) {
    // Builds the copy without a scene, so nothing in it is activated yet. Objects and components
    // both go into `map`, and each component pair into `copies`, because the fields are filled
    // later by CopyAsTemplate. If a component cannot be copied, the throw frees what was built so
    // far.
    auto copy = std::unique_ptr<SceneObject>(new SceneObject(src.Name()));
    copy->active_self_ = src.active_self_;
    copy->layer_ = src.layer_;
    copy->tag_ = src.tag_;
    map.Add(src, *copy);
    // Drops the transform made by the constructor. The source's own transform is copied in the
    // loop like the other components, which keeps its class, and transform_ is set when it comes
    // by.
    copy->components_.clear();
    copy->transform_ = nullptr;
    for (auto& c : src.components_) {
        if (c->destroying_) continue;
        const TypeInfo& type = c->GetType();
        if (type.IsAbstract() || !type.HasFactory())
            throw std::logic_error("Component " + type.FullName() + " on '" + src.Name() +
                                   "' cannot be copied (it has no default constructor)");
        auto* comp = static_cast<Component*>(type.Create().release());
        comp->owner_ = copy.get();
        map.Add(*c, *comp);
        if (c.get() == src.transform_) copy->transform_ = static_cast<Transform*>(comp);
        copy->components_.emplace_back(comp);
        copies.push_back({comp, c.get()});
        // The component has its owner here but not yet its copied fields, so OnAttached sees the
        // values of a fresh instance.
        Engine::Guard(comp, [comp] { comp->OnAttached(); });
    }
    for (auto& k : src.children_) {
        auto kc = CloneTree(*k, map, copies);
        kc->parent_ = copy.get();
        copy->children_.push_back(std::move(kc));
    }
    return copy;
}

SceneObject& SceneObject::Instantiate(const SceneObject& original, Transform* parent,
                                      glm::vec3 position, glm::quat rotation) {
    // The given pose is applied last and replaces position and rotation, so keeping the original's
    // world pose would have no effect.
    return InstantiateWith(original, parent, false, Pose{position, rotation});
}

std::unique_ptr<SceneObject> SceneObject::CopyAsTemplate(const SceneObject& original) {
    CloneMap map;
    std::vector<ComponentCopy> copies;
    auto copy = CloneTree(original, map, copies);
    // Fields once every copy exists, so that references can point at copies (as content loading
    // reads fields once every object of the document exists).
    if (auto copyFields = Component::GetFieldCopier())
        for (auto& [c, from] : copies) copyFields(*c, *from, map);
    // Needs the complete map, and comes after the field copy so that it works on the copied
    // values. It runs even when no field copier is set.
    for (auto& [c, from] : copies) c->RemapReferences(map);
    return copy;
}

SceneObject& SceneObject::AddTemplateChild(std::unique_ptr<SceneObject> child) {
    // The child must be a root: one that still has a parent is owned by that parent's list as
    // well.
    if (!child || !IsTemplate() || !child->IsTemplate() || child->parent_)
        throw std::logic_error("AddTemplateChild takes a root template into a template");
    SceneObject& ref = *child;
    ref.AttachTo(this, nullptr, std::move(child));
    ref.UpdateActiveState();
    return ref;
}

SceneObject& SceneObject::Instantiate(const SceneObject& original, Transform* parent,
                                      bool worldPositionStays) {
    return InstantiateWith(original, parent, worldPositionStays, std::nullopt);
}

SceneObject& SceneObject::InstantiateWith(const SceneObject& original, Transform* parent,
                                          bool worldPositionStays, std::optional<Pose> pose) {
    // The copy is finished as a template first, so no activation callback sees it half built.
    // `original` may itself be a template or live in a scene.
    auto copy = CopyAsTemplate(original);
    // Only the root of the copy is renamed: "Enemy" becomes "Enemy(Clone)" and its children keep
    // their names.
    copy->SetName(original.Name() + "(Clone)");
    SceneObject& ref = *copy;
    SceneObject* p = parent ? &parent->Owner() : nullptr;
    // Under a template parent the scene is null, so the copy stays a template and does not wake.
    Scene* scene = p ? p->scene_ : &SceneForNewObjects();
    glm::vec3 pos = original.transform_->Position();
    glm::quat rot = original.transform_->Rotation();
    auto placement = original.transform_->CapturePlacement();
    ref.AttachTo(p, scene, std::move(copy));
    if (worldPositionStays) {
        ref.transform_->SetPosition(pos);
        ref.transform_->SetRotation(rot);
    }
    if (placement) ref.transform_->RestorePlacement(*placement, worldPositionStays);
    // Comes after RestorePlacement so that an explicit pose has the last word.
    if (pose) {
        ref.transform_->SetPosition(pose->position);
        ref.transform_->SetRotation(pose->rotation);
    }
    // Parent and pose are final before the copy's first wake or enable callback reads them.
    ref.UpdateActiveState();
    return ref;
}

// ---------------------------------------------------------------------------------------------
// Destruction

void SceneObject::RunDestroyCallbacks() {
    // Disabling first over the whole subtree, then destruction; children before parents.
    std::vector<Ref<SceneObject>> order;
    // Lists children before their parent: a root R with children A and B, where A has a child A1,
    // gives A1, A, B, R. The flag is set on the whole subtree before the first callback, so none
    // of these objects can be reactivated or given new components meanwhile.
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        o.destroying_ = true;
        for (auto& k : o.children_) collect(*k);
        order.emplace_back(&o);
    };
    collect(*this);
    for (auto& r : order) {
        SceneObject* o = r.Get();
        if (!o) continue;
        // Set directly, not through UpdateActiveState, which does nothing once destroying_ is set.
        o->active_in_hierarchy_ = false;
        for (auto& c : o->components_) c->OnOwnerDeactivated();
    }
    // A second pass, so a component's destruction callback runs when the disabling pass over the
    // whole subtree is already finished.
    for (auto& r : order) {
        SceneObject* o = r.Get();
        if (!o) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            c->destroying_ = true;
            c->OnComponentDestroying();
        }
    }
}

void SceneObject::DestroyNow() {
    // A callback that destroys the object again ends here, so the callbacks do not run twice.
    if (destroying_) return;
    // Runs while the object is still linked, so callbacks can still ask for its parent and scene.
    RunDestroyCallbacks();
    auto self = TakeFromParent();
    // `self` frees the subtree here; templates (no parent, no scene) are owned by their holder.
    if (!self) MarkDead();
}

}  // namespace platform
