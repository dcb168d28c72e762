// Every registered component class, from every library: each reflected field set to a value
// unlike its default survives Instantiate, as do the enabled flag and the local pose.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/content/fields.h"
#include "platform/object/scene_object.h"
#include "platform/testing/harness.h"

using namespace platform;
using platform::testing::Harness;

namespace {

// Makes values unlike the current ones for any reflected field through its JSON form, and the
// objects that references point at.
class Varier {
public:
    // The objects that references point at hang under this template, which keeps them alive as
    // long as the Varier.
    Varier() : targets_(SceneObject::CreateTemplate("Targets")) {}

    // Writes a reference as "#" plus the instance id and remembers the object under that text, so
    // that Vary can turn the text back into the object. The returned context captures this Varier
    // and must not outlive it.
    WriteContext Writer() {
        WriteContext wx;
        wx.localId = [this](const Object& o) -> std::optional<std::string> {
            std::string id = "#" + std::to_string(o.InstanceId());
            // Objects are written as const, but the reader has to hand out a mutable pointer.
            ids_[id] = const_cast<Object*>(&o);
            return id;
        };
        return wx;
    }

    // Sets a different value into the field; false when no candidate is accepted.
    bool Vary(const FieldInfo& f, void* self) {
        WriteContext wx = Writer();
        const Json before = f.write(self, wx);
        // The candidates are tried in order on the live field. One counts only when it is read
        // without an error and the field then writes something new; the second condition catches a
        // value that the field ignores or clamps. A field limited to 0..1 that holds 1.0 would
        // turn 1.25 back into 1.0, and 0.75 would be tried next.
        for (const Json& candidate : Candidates(before, &f)) {
            std::vector<std::string> errors;
            ReadContext cx;
            cx.errors = &errors;
            cx.findLocal = [this](const std::string& id) -> Object* {
                auto it = ids_.find(id);
                return it == ids_.end() ? nullptr : it->second;
            };
            try {
                f.read(self, candidate, cx);
            } catch (const std::exception&) {
                // Some candidates have the wrong type on purpose, so an exception means a rejected
                // value and not a failed test.
                errors.push_back("threw");
            }
            if (errors.empty() && f.write(self, wx) != before) return true;
        }
        return false;
    }

private:
    // A fresh object of `type` (or of a concrete subclass) for a reference to point at.
    Json TargetOf(const TypeInfo& type) {
        Object* made = nullptr;
        // A field of the plain Object type takes whatever object it is given, so a scene object
        // serves there too.
        if (type.IsA(SceneObject::StaticType()) || &type == &Object::StaticType()) {
            made = &targets_->CreateChild("Target");
        } else {
            const TypeInfo* concrete = nullptr;
            for (const TypeInfo* t : TypeRegistry::ConcreteSubclassesOf(type))
                if (t->HasFactory()) {
                    concrete = t;
                    break;
                }
            // Becomes a JSON null, one more candidate for Vary to reject if it changes nothing.
            if (!concrete) return nullptr;
            if (concrete->IsA(Transform::StaticType())) {
                made = &targets_->CreateChild("Target").UseTransform(*concrete);
            } else if (concrete->IsA(Component::StaticType())) {
                made = targets_->CreateChild("Target").AddComponent(*concrete);
            } else {
                // Neither a scene object nor a component, so no scene owns it; assets_ keeps it
                // alive for the references to it.
                assets_.push_back(concrete->Create());
                made = assets_.back().get();
            }
        }
        if (!made) return nullptr;
        WriteContext wx = Writer();
        // Calling localId also enters the new object into ids_, without which Vary could not
        // resolve this reference.
        return Json{{"ref", *wx.localId(*made)}};
    }

    // Values of an element of an empty list, when the field says nothing about them.
    static std::vector<Json> PlainSamples() {
        // Vary tries these one at a time and the reader turns down the shapes that do not fit. An
        // element type that fits neither these nor the field's metadata makes Vary return false
        // and the test fail, so a new kind of element needs a sample here.
        return {false,
                1,
                0.5,
                "x",
                Json::array({1, 2}),
                Json::array({1, 2, 3}),
                Json::array({0.5, 0.5, 0.5, 0.5}),
                {{"time", 0.5}, {"value", 1}},
                {{"key", "x"}, {"value", 1}},
                {{"key", "x"}, {"value", "y"}},
                {{"key", 1}, {"value", 1}},
                "Cube",
                {{"color", Json::array({1, 0, 0, 1})}}};
    }

    // Proposes values near j, guided by its JSON kind and, where given, by the field's metadata.
    // Containers recurse and change one part at a time. The results may be invalid for the field;
    // Vary sorts those out.
    std::vector<Json> Candidates(const Json& j, const FieldInfo* meta) {
        std::vector<Json> out;
        if (j.is_boolean()) {
            out.push_back(!j.get<bool>());
        } else if (j.is_number_integer()) {
            // Integers come before the general number case, which would match them too. Steps in
            // both directions let a field at one end of its range still move: 5 gives 6, 4 and 7.
            std::int64_t v = j.get<std::int64_t>();
            out = {v + 1, v - 1, v + 2};
        } else if (j.is_number()) {
            double v = j.get<double>();
            // Halving leaves 0 as it is, so the fixed values at the end give further choices that
            // do not depend on v.
            out = {v + 0.25, v - 0.25, v * 0.5, 0.75, 2.0};
        } else if (j.is_string()) {
            // An enum accepts only its member names, so these go before the altered string, and
            // the current name is left out.
            if (meta && meta->enumType)
                for (auto& m : meta->enumType->Members())
                    if (m.name != j.get<std::string>()) out.push_back(m.name);
            out.push_back(j.get<std::string>() + "x");
            out.push_back("Sphere");
        } else if (j.is_null()) {
            // A null tells nothing about the type, so a known reference type is tried first and
            // then forms that other nullable fields may read.
            if (meta && meta->referenceType) out.push_back(TargetOf(*meta->referenceType));
            out.push_back("Cube");
            out.push_back({{"color", Json::array({1, 0, 0, 1})}});
            out.push_back({{"shader", "Unlit"}});
        } else if (j.is_array()) {
            std::vector<Json> elements;
            // There is no element to start from, so lists of one element are built from the
            // metadata first and from the plain samples after it.
            if (j.empty()) {
                if (meta && meta->recordType) elements.push_back(Json::object());
                if (meta && meta->referenceType) elements.push_back(TargetOf(*meta->referenceType));
                if (meta && meta->enumType)
                    for (auto& m : meta->enumType->Members()) elements.push_back(m.name);
                for (auto& s : PlainSamples()) elements.push_back(s);
                for (auto& e : elements) out.push_back(Json::array({e}));
            } else {
                // Changing the first element is enough to make the list differ: [1, 2] gives [2,
                // 2], [0, 2] and [3, 2], and last the shortened [2].
                for (auto& e : Candidates(j[0], meta)) {
                    Json copy = j;
                    copy[0] = e;
                    out.push_back(copy);
                }
                Json shorter = j;
                shorter.erase(0);
                out.push_back(shorter);
            }
        } else if (j.is_object()) {
            // A reference is replaced as a whole. Altering its text, such as by adding an "x",
            // would give an id that ids_ does not know.
            if (j.contains("ref") && meta && meta->referenceType) {
                out.push_back(TargetOf(*meta->referenceType));
            } else {
                // Changes one key at a time and keeps the others. In a record each key brings its
                // own field info; elsewhere only "value" inherits the outer field's, so that the
                // value of a key and value pair can still be an enum or a reference.
                for (auto& [key, value] : j.items()) {
                    const FieldInfo* sub = nullptr;
                    if (meta && meta->recordType)
                        sub = meta->recordType->Find(key);
                    else if (key == "value")
                        sub = meta;
                    for (auto& e : Candidates(value, sub)) {
                        Json copy = j;
                        copy[key] = e;
                        out.push_back(copy);
                    }
                }
            }
        }
        return out;
    }

    std::unique_ptr<SceneObject> targets_;
    std::vector<std::unique_ptr<Object>> assets_;
    // Borrowed pointers: the objects made here belong to targets_ and assets_, and others that
    // were written belong to the test.
    std::map<std::string, Object*> ids_;
};

Component* AddOfClass(SceneObject& o, const TypeInfo& type) {
    // A scene object has one transform, so a transform class takes its place instead of being
    // added beside it.
    if (type.IsA(Transform::StaticType())) return &o.UseTransform(type);
    return o.AddComponent(type);
}

}  // namespace

TEST(ReflectedCopies, EveryComponentClassCopiesEveryReflectedField) {
    Harness h;
    Varier varier;
    int classes = 0;
    for (const TypeInfo* type : TypeRegistry::ConcreteSubclassesOf(Component::StaticType())) {
        SCOPED_TRACE(type->FullName());
        // Bases with protected constructors: only their subclasses exist (Instantiate reports a
        // class without a factory by name).
        if (!type->HasFactory()) continue;
        auto tmpl = SceneObject::CreateTemplate("Template");
        // Inactive, so that the copy runs no callbacks that could change its fields.
        tmpl->SetActive(false);
        Component* original = AddOfClass(*tmpl, *type);
        ASSERT_NE(original, nullptr) << "cannot add a " << type->FullName();
        // Not a structured binding: clang 15 cannot capture one in the lambda below.
        for (auto& entry : FieldListsOf(*original))
            for (void* self = entry.second; auto& f : entry.first->fields)
                EXPECT_TRUE(varier.Vary(f, self)) << type->FullName() << "." << f.name
                                                  << ": no value unlike " <<
                    [&] {
                        WriteContext wx = varier.Writer();
                        return f.write(self, wx).dump();
                    }() << " could be set";
        // Set after the fields were varied, so that varying a transform's own fields cannot
        // overwrite the pose compared below.
        if (auto* b = dynamic_cast<Behaviour*>(original)) b->SetEnabled(false);
        tmpl->GetTransform().SetLocalPosition({1, 2, 3});
        tmpl->GetTransform().SetLocalScale({2, 2, 2});

        SceneObject& copy = SceneObject::Instantiate(*tmpl);
        // The copy is expected to hold its components in the same order, so the original's index
        // finds its counterpart even when another component would match by class. The search needs
        // no bound because the original sits on this template.
        std::size_t index = 0;
        auto all = tmpl->GetComponents<Component>();
        while (all[index] != original) ++index;
        Component* copied = copy.GetComponents<Component>()[index];
        ASSERT_EQ(&copied->GetType(), type);

        // Both sides are written with ids from the same Varier, so a reference compares equal only
        // if the copy points at the same object as the original.
        WriteContext wx = varier.Writer();
        Json want = WriteObjectFields(*original, wx);
        Json got = WriteObjectFields(*copied, wx);
        for (auto& [name, value] : want.items())
            EXPECT_EQ(got[name], value) << type->FullName() << "." << name;
        if (auto* b = dynamic_cast<Behaviour*>(original)) {
            // The cast cannot give null here, since the copy was asserted to be of the original's
            // class.
            EXPECT_EQ(dynamic_cast<Behaviour*>(copied)->Enabled(), b->Enabled());
        }
        EXPECT_EQ(copy.GetTransform().LocalPosition(), tmpl->GetTransform().LocalPosition());
        EXPECT_EQ(copy.GetTransform().LocalScale(), tmpl->GetTransform().LocalScale());
        // Removes the copy before the next class is tried, so that copies do not pile up in the
        // harness.
        Object::DestroyImmediate(&copy);
        ++classes;
    }
    // The engine's own classes at least; every library linked here adds its own.
    EXPECT_GT(classes, 40);
}
