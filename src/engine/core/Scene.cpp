#include "platform/core/Scene.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/HookPlace.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SmallBlockPool.h"
#include "platform/core/ComponentType.h"

namespace pinfall {

Scene::Scene(std::uint64_t seed) : scheduler_(std::make_unique<Scheduler>(time_)), random_(seed) {}

Scene::~Scene() {
    for (const auto& object : objects_) {
        if (object == nullptr) {
            continue;
        }
        for (const auto& c : object->components_) {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    for (const auto& object : objects_) {
        if (object == nullptr) {
            continue;
        }
        for (const auto& c : object->components_) {
            if (c->created_) {
                c->OnDestroy();
            }
        }
    }
    scheduler_.reset();  // coroutine frames go before the components they belong to
    objects_.clear();
    services_.clear();
}

void Scene::ServiceMissing(const char* typeName) {
    throw std::logic_error(std::string("the scene has no service of type ") + typeName);
}

void Scene::AddService(std::unique_ptr<SceneService> service) {
    services_.push_back(std::move(service));
}

Object& Scene::NewObject(std::string name, Transform* parent) {
    if (parent != nullptr && &parent->GetObject().GetScene() != this) {
        throw std::invalid_argument("the parent of '" + name + "' belongs to another scene");
    }
    objects_.push_back(
        std::unique_ptr<Object>(new Object(*this, std::move(name), nextSequence_++)));
    Object& object = *objects_.back();
    object.sceneIndex_ = objects_.size() - 1;
    ++liveObjects_;
    // A destruction batch holds at most every object.
    if (flushDoomed_.capacity() < objects_.capacity()) {
        flushDoomed_.reserve(objects_.capacity());
        flushRoots_.reserve(objects_.capacity());
    }
    Transform& t = object.transform_;
    if (parent != nullptr) {
        t.parent_ = parent;
        parent->children_.push_back(&t);
        Object& p = parent->GetObject();
        object.inTemplate_ = p.inTemplate_;
        object.activeInHierarchy_ = p.activeInHierarchy_;
    } else {
        roots_.push_back(&object);
        object.activeInHierarchy_ = true;
    }
    return object;
}

Object& Scene::CreateObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent);
}

Object& Scene::CreateTemplate(std::string name) {
    Object& object = NewObject(std::move(name), nullptr);
    object.templateRoot_ = true;
    object.inTemplate_ = true;
    object.activeInHierarchy_ = false;
    return object;
}

std::vector<Object*> Scene::Roots() const {
    return roots_;
}

Object* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& object : objects_) {
        if (object != nullptr && object->ActiveInHierarchy() && object->tag_ == tag) {
            return object.get();
        }
    }
    return nullptr;
}

const Material& Scene::AddMaterial(Material material) {
    materials_.push_back(std::make_unique<Material>(std::move(material)));
    return *materials_.back();
}

const Material* Scene::FindMaterial(std::string_view name) const {
    for (const auto& m : materials_) {
        if (m->name == name) {
            return m.get();
        }
    }
    return nullptr;
}

void Scene::AttachComponent(Object& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = &object;
    c.life_ = new Lifeline;
    c.sequence_ = nextSequence_++;
    object.components_.push_back(std::move(component));
    // A destruction batch holds at most every component.
    if (++liveComponents_ > flushDying_.capacity()) {
        flushDying_.reserve(2 * liveComponents_);
        flushLone_.reserve(2 * liveComponents_);
    }
    UpdateTypeIndex(c);  // its own creation hook already finds it
    if (!building_ && object.activeInHierarchy_) {
        ActivateComponent(c);
    }
}

void Scene::KeepRoomAhead() {
    // Half as many again as the scene holds now: the objects a copy brings, and the
    // components added in play until the next copy, fit without the heap.
    const std::size_t components = liveComponents_ + liveComponents_ / 2;
    if (flushDying_.capacity() < components) {
        flushDying_.reserve(2 * liveComponents_);
        flushLone_.reserve(2 * liveComponents_);
    }
    SmallBlockPool::Instance().KeepRoomAhead();
    for (const auto& service : services_) {
        service->KeepRoomAhead();
    }
}

void Scene::Start() {
    if (started_) {
        return;
    }
    for (const auto& service : services_) {
        service->OnSceneStarted();
    }
    building_ = false;
    started_ = true;
    // Index loop: creation hooks may make new objects, which run their own hooks at once.
    const std::size_t count = objects_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Object* object = objects_[i].get();
        if (object == nullptr) {
            continue;
        }
        for (std::size_t k = 0; k < object->components_.size(); ++k) {
            if (object->activeInHierarchy_) {
                ActivateComponent(*object->components_[k]);
            }
        }
    }
    KeepRoomAhead();
}

void Scene::ActivateComponent(Component& c) {
    if (!c.created_) {
        c.created_ = true;
        GuardHook(c, "creation hook", [&] { c.OnCreate(); });
    }
    if (!c.enabled_ || c.enableCalled_ || !c.object_->activeInHierarchy_ || c.destroyPending_) {
        return;
    }
    c.enableCalled_ = true;
    GuardHook(c, "enable hook", [&] { c.OnEnable(); });
    if (!c.started_ && !c.firstFramePending_) {
        c.firstFramePending_ = true;
        firstFramePending_.push_back(&c);
    }
    UpdateRunList(c);
}

void Scene::DeactivateComponent(Component& c) {
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        GuardHook(c, "disable hook", [&] { c.OnDisable(); });
    }
    UpdateRunList(c);
}

namespace {

bool RunsFrameHook(const Component& c) {
    return c.Type().frameHook;
}

bool RunsLateFrameHook(const Component& c) {
    return c.Type().lateFrameHook;
}

// Merges the `additions` (in creation order) that `runs` into `list` (in creation order),
// from the back into the grown list: std::inplace_merge would take a buffer from the heap
// each time.
template <class Runs>
void MergeInCreationOrder(std::vector<Component*>& list, const std::vector<Component*>& additions,
                          Runs runs) {
    std::size_t added = 0;
    for (const Component* c : additions) {
        added += runs(*c) ? 1 : 0;
    }
    if (added == 0) {
        return;
    }
    std::size_t kept = list.size();
    std::size_t from = additions.size();
    list.resize(kept + added);
    for (std::size_t to = list.size(); added > 0;) {
        Component* next = additions[from - 1];
        if (!runs(*next)) {
            --from;
        } else if (kept > 0 && next->Sequence() < list[kept - 1]->Sequence()) {
            list[--to] = list[--kept];
        } else {
            list[--to] = next;
            --from;
            --added;
        }
    }
}

}  // namespace

void Scene::UpdateRunList(Component& c) {
    bool runs = c.started_ && c.enableCalled_;
    if (runs && !c.inRunList_) {
        if (!RunsFrameHook(c) && !RunsLateFrameHook(c)) {
            return;  // nothing to call each frame
        }
        c.inRunList_ = true;
        runListAdditions_.push_back(&c);
    } else if (!runs && c.inRunList_) {
        runListDirty_ = true;  // dropped at the next flush, never during a hook pass
    }
}

void Scene::FlushRunList() {
    if (runListDirty_) {
        auto stopped = [](Component* c) {
            if (c->started_ && c->enableCalled_) {
                return false;
            }
            c->inRunList_ = false;
            return true;
        };
        std::erase_if(frameList_, stopped);
        std::erase_if(lateFrameList_, stopped);
        runListDirty_ = false;
    }
    if (!runListAdditions_.empty()) {
        std::sort(
            runListAdditions_.begin(), runListAdditions_.end(),
            [](const Component* a, const Component* b) { return a->sequence_ < b->sequence_; });
        MergeInCreationOrder(frameList_, runListAdditions_, RunsFrameHook);
        MergeInCreationOrder(lateFrameList_, runListAdditions_, RunsLateFrameHook);
        runListAdditions_.clear();
    }
}

void Scene::RefreshActivation(Object& object) {
    Transform* parent = object.transform_.parent_;
    bool parentActive = parent == nullptr || parent->GetObject().activeInHierarchy_;
    bool parentInTemplate = parent != nullptr && parent->GetObject().inTemplate_;
    RefreshActivation(object, parentActive, parentInTemplate);
}

void Scene::RefreshActivation(Object& root, bool parentActive, bool parentInTemplate) {
    // First settle every flag of the subtree, then run the hooks, so that a hook sees the
    // whole subtree in its new state.
    const std::size_t changedFrom = activationChanged_.size();
    auto settle = [&](auto& self, Object& o, bool active, bool inTemplate) -> void {
        o.inTemplate_ = o.templateRoot_ || inTemplate;
        bool now = !o.inTemplate_ && active && o.activeSelf_;
        if (now != o.activeInHierarchy_) {
            o.activeInHierarchy_ = now;
            activationChanged_.push_back(&o);
        }
        for (Transform* child : o.transform_.children_) {
            self(self, child->GetObject(), now, o.inTemplate_);
        }
    };
    settle(settle, root, parentActive, parentInTemplate);
    for (std::size_t i = changedFrom; i < activationChanged_.size(); ++i) {
        const Object* o = activationChanged_[i];
        for (const auto& c : o->components_) {
            NoteTypeIndexChange(*c, c->enabled_ && o->activeInHierarchy_);
        }
    }
    ApplyTypeIndexChanges();
    if (building_) {
        activationChanged_.resize(changedFrom);
        return;
    }
    // Checked references: a hook may destroy an object further down the list.
    const std::size_t orderFrom = activationOrder_.size();
    activationOrder_.insert(activationOrder_.end(), activationChanged_.begin() + changedFrom,
                            activationChanged_.end());
    activationChanged_.resize(changedFrom);
    // Indices, not iterators: a nested call appends above this call's entries (and may move
    // them), and takes its own off again before it returns.
    const std::size_t orderTo = activationOrder_.size();
    for (std::size_t i = orderFrom; i < orderTo; ++i) {
        Object* o = activationOrder_[i].Get();
        if (o == nullptr) {
            continue;
        }
        // Index loop: an enable hook may add components to its own object.
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            if (o->activeInHierarchy_) {
                ActivateComponent(c);
            } else {
                DeactivateComponent(c);
                c.StopAllRoutines();
            }
        }
    }
    activationOrder_.resize(orderFrom);
}

const Scene::TypeList& Scene::MakeTypeList(const std::type_info& type,
                                           void* (*cast)(Component&)) const {
    auto list = std::make_unique<TypeList>();
    list->cast = cast;
    // objects_ and each object's components are both in creation order: the scan yields
    // the list already sorted.
    for (const auto& object : objects_) {
        if (object == nullptr) {
            continue;
        }
        for (const auto& c : object->components_) {
            if (!c->typeIndexed_) {
                continue;
            }
            if (void* typed = cast(*c); typed != nullptr) {
                list->entries.push_back({object->sequence_, c->sequence_, c.get(), typed});
            }
        }
    }
    typeListsByClass_.clear();  // each class is tested against the new type when next seen
    return *typeLists_.emplace(&type, std::move(list)).first->second;
}

const std::vector<Scene::TypeList*>& Scene::TypeListsOf(Component& component) const {
    auto [it, made] = typeListsByClass_.try_emplace(&typeid(component));
    if (made) {
        for (const auto& [type, list] : typeLists_) {
            if (list->cast(component) != nullptr) {
                it->second.push_back(list.get());
            }
        }
    }
    return it->second;
}

void Scene::NoteTypeIndexChange(Component& c, bool found) {
    if (c.typeIndexed_ == found) {
        return;
    }
    c.typeIndexed_ = found;
    if (typeLists_.empty()) {
        return;
    }
    for (TypeList* list : TypeListsOf(c)) {
        if (list->additions.empty() && list->removals.empty()) {
            touchedTypeLists_.push_back(list);
        }
        if (found) {
            list->additions.push_back({c.object_->sequence_, c.sequence_, &c, list->cast(c)});
        } else {
            list->removals.push_back({c.object_->sequence_, c.sequence_, &c, nullptr});
        }
    }
}

void Scene::ApplyTypeIndexChanges() {
    // A component changes at most once per batch, so a removal is always of an entry that
    // is in the list and an addition of one that is not.
    for (TypeList* list : touchedTypeLists_) {
        std::vector<TypeEntry>& entries = list->entries;
        if (list->removals.size() == 1) {
            entries.erase(std::lower_bound(entries.begin(), entries.end(), list->removals[0]));
        } else if (!list->removals.empty()) {
            // One pass from the first removed entry on: both are in search order.
            std::vector<TypeEntry>& removed = list->removals;
            std::sort(removed.begin(), removed.end());
            auto gone = removed.begin();
            auto kept = std::lower_bound(entries.begin(), entries.end(), *gone);
            for (auto it = kept; it != entries.end(); ++it) {
                if (gone != removed.end() && gone->component == it->component) {
                    ++gone;
                } else {
                    *kept++ = *it;
                }
            }
            entries.erase(kept, entries.end());
        }
        if (list->additions.size() == 1) {
            const TypeEntry& added = list->additions[0];
            entries.insert(std::upper_bound(entries.begin(), entries.end(), added), added);
        } else if (!list->additions.empty()) {
            // Merge from the back into the grown list: no scratch buffer.
            std::vector<TypeEntry>& added = list->additions;
            std::sort(added.begin(), added.end());
            std::size_t from = entries.size();
            std::size_t next = added.size();
            entries.resize(from + next);
            for (std::size_t to = entries.size(); next > 0;) {
                if (from > 0 && added[next - 1] < entries[from - 1]) {
                    entries[--to] = entries[--from];
                } else {
                    entries[--to] = added[--next];
                }
            }
        }
        list->removals.clear();
        list->additions.clear();
    }
    touchedTypeLists_.clear();
}

void Scene::UpdateTypeIndex(Component& c) {
    NoteTypeIndexChange(c, c.enabled_ && c.object_->activeInHierarchy_);
    ApplyTypeIndexChanges();
}

void Scene::RunFirstFrameHooks() {
    firstFrameBatch_.swap(firstFramePending_);
    firstFramePending_.clear();
    for (Component* c : firstFrameBatch_) {
        if (!c->firstFramePending_) {
            continue;  // destroyed meanwhile
        }
        c->firstFramePending_ = false;
        if (!c->enableCalled_ || c->started_) {
            continue;  // deactivated before its first frame: queued again on enable
        }
        c->started_ = true;
        if (c->resumes_) {
            c->resumes_ = false;
            GuardHook(*c, "resume hook", [c] { c->OnResume(); });
        } else {
            GuardHook(*c, "first-frame hook", [c] { c->OnFirstFrame(); });
        }
        UpdateRunList(*c);
    }
    firstFrameBatch_.clear();
}

void Scene::RunFrameHooks() {
    FlushRunList();
    const std::size_t count = frameList_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = frameList_[i];
        if (c->enableCalled_) {
            GuardHook(*c, "frame hook", [c] { c->OnFrame(); });
        }
    }
}

void Scene::RunLateFrameHooks() {
    FlushRunList();
    const std::size_t count = lateFrameList_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = lateFrameList_[i];
        if (c->enableCalled_) {
            GuardHook(*c, "late-frame hook", [c] { c->OnLateFrame(); });
        }
    }
}

void Scene::Destroy(Object& object) {
    if (&object.scene_ != this || object.destroyPending_) {
        return;
    }
    object.destroyPending_ = true;
    destroyObjects_.push_back(&object);
}

void Scene::Destroy(Component& component) {
    if (component.destroyPending_) {
        return;
    }
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

namespace {
void CollectSubtree(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (Transform* child : o.GetTransform().Children()) {
        CollectSubtree(child->GetObject(), out);
    }
}
}  // namespace

void Scene::FlushDestruction() {
    auto bySequence = [](const Component* a, const Component* b) {
        return a->sequence_ < b->sequence_;
    };
    // The batch lists are members, so a frame that destroys something reuses their room.
    std::vector<Object*>& roots = flushRoots_;
    std::vector<Object*>& doomed = flushDoomed_;
    std::vector<Component*>& lone = flushLone_;
    std::vector<Component*>& dying = flushDying_;
    // A destroy hook may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        roots.clear();
        doomed.clear();
        lone.clear();
        dying.clear();
        // Settle the batch before any hook runs: the topmost doomed objects, their subtrees,
        // and the components destroyed on their own.
        for (Object* o : destroyObjects_) {
            bool underDoomed = false;
            for (Transform* p = o->transform_.parent_; p != nullptr; p = p->parent_) {
                underDoomed = underDoomed || p->GetObject().destroyPending_;
            }
            if (!underDoomed) {
                roots.push_back(o);
                CollectSubtree(*o, doomed);
            }
        }
        destroyObjects_.clear();
        for (Object* o : doomed) {
            o->destroyPending_ = true;
            for (const auto& c : o->components_) {
                c->destroyPending_ = true;
                dying.push_back(c.get());
            }
        }
        for (Component* c : destroyComponents_) {
            if (!c->object_->destroyPending_) {
                lone.push_back(c);
                dying.push_back(c);
            }
        }
        destroyComponents_.clear();
        std::sort(dying.begin(), dying.end(), bySequence);

        for (Component* c : dying) {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                GuardHook(*c, "disable hook", [c] { c->OnDisable(); });
            }
            c->StopAllRoutines();
            scheduler_->CancelAll(*c);
            if (c->created_) {
                GuardHook(*c, "destruction hook", [c] { c->OnDestroy(); });
            }
            // Anything the hooks scheduled on a dying component goes too.
            c->StopAllRoutines();
            scheduler_->Forget(*c);
            c->life_->alive = false;
            --liveComponents_;
        }
        // Searches find the batch until here, as long as it is still on its objects.
        for (Component* c : dying) {
            NoteTypeIndexChange(*c, false);
        }
        ApplyTypeIndexChanges();
        auto dead = [](Component* c) { return !c->life_->alive; };
        std::erase_if(frameList_, dead);
        std::erase_if(lateFrameList_, dead);
        std::erase_if(runListAdditions_, dead);
        std::erase_if(firstFramePending_, dead);

        for (Component* c : lone) {
            auto& list = c->object_->components_;
            list.erase(std::find_if(list.begin(), list.end(),
                                    [c](const auto& owned) { return owned.get() == c; }));
        }
        for (Object* root : roots) {
            root->transform_.DetachFromParent();
        }
        for (Object* o : doomed) {
            o->transform_.children_.clear();
            o->transform_.parent_ = nullptr;
            o->life_->alive = false;
        }
        if (!doomed.empty()) {
            // The list keeps creation order; only the objects after the earliest doomed one
            // move up, and most of what play destroys was made late (texts, piles, food).
            std::size_t kept = objects_.size();
            for (const Object* o : doomed) {
                kept = std::min(kept, o->sceneIndex_);
            }
            for (std::size_t i = kept; i < objects_.size(); ++i) {
                if (objects_[i]->life_->alive) {
                    objects_[i]->sceneIndex_ = kept;
                    if (kept != i) {
                        objects_[kept] = std::move(objects_[i]);
                    }
                    ++kept;
                }
            }
            objects_.resize(kept);
            liveObjects_ = objects_.size();
        }
    }
}

Object& Scene::CopySubtree(const Object& original, Transform* parent,
                           std::vector<std::pair<const Object*, Object*>>& objectMap,
                           std::vector<std::pair<const Component*, Component*>>& componentMap) {
    Object& copy = NewObject(original.name_, parent);
    copy.tag_ = original.tag_;
    copy.layer_ = original.layer_;
    copy.activeSelf_ = original.activeSelf_;
    copy.transform_.localPosition_ = original.transform_.localPosition_;
    copy.transform_.localRotation_ = original.transform_.localRotation_;
    copy.transform_.localScale_ = original.transform_.localScale_;
    copy.transform_.ForgetWorld();
    objectMap.emplace_back(&original, &copy);
    // Made once, with room for one component added in play (a thrown ball's body).
    copy.components_.reserve(original.components_.size() + 1);
    for (const auto& c : original.components_) {
        const ComponentType& type = c->Type();
        if (!type.create) {
            throw std::logic_error("component class '" + type.name + "' cannot be copied");
        }
        std::unique_ptr<Component> made = type.create();
        made->enabled_ = c->enabled_;
        componentMap.emplace_back(c.get(), made.get());
        AttachComponent(copy, std::move(made));  // hooks wait: the copy is not settled yet
    }
    for (const Transform* child : original.transform_.children_) {
        // A copy placed inside its own original is a new child there: it is not copied.
        if (&child->GetObject() != objectMap.front().second) {
            CopySubtree(child->GetObject(), &copy.transform_, objectMap, componentMap);
        }
    }
    return copy;
}

Object& Scene::Copy(const Object& original, Transform* parent) {
    if (&original.scene_ != this) {
        throw std::invalid_argument("cannot copy an object of another scene");
    }
    ++copiesMade_;
    std::vector<std::pair<const Object*, Object*>> objectList;
    std::vector<std::pair<const Component*, Component*>> componentList;
    bool wasBuilding = building_;
    building_ = true;  // no hooks until every field is in place
    Object* copyRoot = nullptr;
    try {
        copyRoot = &CopySubtree(original, parent, objectList, componentList);
    } catch (...) {
        building_ = wasBuilding;
        throw;
    }
    std::unordered_map<const Object*, Object*> objectMap(objectList.begin(), objectList.end());
    std::unordered_map<const Component*, Component*> componentMap(componentList.begin(),
                                                                  componentList.end());
    auto remap = [&](FieldScalar& value) {
        if (auto* o = std::get_if<Object*>(&value); o != nullptr && *o != nullptr) {
            if (auto it = objectMap.find(*o); it != objectMap.end()) {
                *o = it->second;
            }
        } else if (auto* t = std::get_if<Transform*>(&value); t != nullptr && *t != nullptr) {
            if (auto it = objectMap.find(&(*t)->GetObject()); it != objectMap.end()) {
                *t = &it->second->GetTransform();
            }
        } else if (auto* c = std::get_if<Component*>(&value); c != nullptr && *c != nullptr) {
            if (auto it = componentMap.find(*c); it != componentMap.end()) {
                *c = it->second;
            }
        }
    };
    for (const auto& [from, to] : componentList) {
        for (const FieldInfo& field : from->Type().fields) {
            FieldValue value = field.get(*from);
            for (FieldScalar& v : value) {
                remap(v);
            }
            field.set(*to, value);
        }
    }
    building_ = wasBuilding;
    // The copy's root is never a template itself, even when copied from one.
    copyRoot->templateRoot_ = false;
    // Every copied object starts inactive so that the refresh below runs its hooks.
    for (auto& [from, to] : objectList) {
        to->activeInHierarchy_ = false;
        for (const auto& c : to->components_) {
            NoteTypeIndexChange(*c, false);
        }
    }
    ApplyTypeIndexChanges();
    RefreshActivation(*copyRoot);
    KeepRoomAhead();
    return *copyRoot;
}

}  // namespace pinfall
