/*
 * Moves reflected field values between JSON and live objects, and from one object to another when
 * a component is copied. An object's type chain gives a list of (field list, typed pointer) pairs
 * with bases first, and reading, writing, remapping and copying all walk those pairs and call the
 * functions stored with each field. Those functions end in the codecs, some of which are defined
 * here, and reference fields end in the two reference functions. Problems go through the shared
 * ReadContext, whose field path grows and shrinks with nested scopes, so a reader must leave its
 * target in a sound state and return after reporting. The end of the file adds copy hooks for
 * state that documents set outside the field lists.
 */
#include "platform/content/fields.h"

#include <algorithm>

#include "platform/object/component.h"
#include "platform/object/scene_object.h"
#include "platform/object/transform.h"

namespace platform {

// The separator is added only when something precedes it, so empty parts leave no stray colon:
// file "a.json", no object path, field "x.y" and message "bad" give "a.json: x.y: bad", and a
// message alone stays as it is.
std::string ReadContext::Format(const std::string& file, const std::string& objectPath,
                                const std::string& field, const std::string& message) {
    std::string out = file;
    for (const std::string* part : {&objectPath, &field})
        if (!part->empty()) out += (out.empty() ? "" : ": ") + *part;
    return out + (out.empty() ? "" : ": ") + message;
}

// With an error list this returns normally, so callers have to stop or skip by themselves after
// calling it. Without a list the first problem leaves as std::invalid_argument.
void ReadContext::Error(const std::string& message) const {
    std::string text = Format(file, objectPath, field, message);
    if (errors)
        errors->push_back(std::move(text));
    else
        throw std::invalid_argument(text);
}

std::string JsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "true/false";
        // The parser stores non-negative whole numbers as unsigned and negative ones as signed; a
        // message has no use for the difference.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

std::string ShortDump(const Json& j) {
    // Text built in code may hold bytes that are no UTF-8; they must not make the message throw.
    return Printable(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

namespace detail {
// Demands exactly n elements. On failure `out` may already hold the elements before the bad one,
// so callers pass a temporary and copy it over only on true.
bool ReadFloats(const Json& j, float* out, std::size_t n, ReadContext& cx) {
    if (!j.is_array() || j.size() != n) {
        cx.Error("expected an array of " + std::to_string(n) + " numbers, got " + JsonKind(j) +
                 (j.is_array() ? " of " + std::to_string(j.size()) : ""));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            cx.Error("expected a number at " + IndexPart(i) + ", got " + JsonKind(j[i]));
            return false;
        }
        // For a float, 1e39 is refused as too large and 1e-50 as well, since it would silently
        // turn into 0. A plain 0 passes.
        if (!NumberFits(j[i], out[i])) {
            cx.Error("the number " + j[i].dump() + " at " + IndexPart(i) + " is out of range");
            return false;
        }
    }
    return true;
}

bool ReadInts(const Json& j, int* out, std::size_t n, ReadContext& cx) {
    if (!j.is_array() || j.size() != n) {
        cx.Error("expected an array of " + std::to_string(n) + " integers, got " + JsonKind(j) +
                 (j.is_array() ? " of " + std::to_string(j.size()) : ""));
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number_integer() || !std::in_range<int>(j[i].get<std::int64_t>())) {
            cx.Error("expected an integer at " + IndexPart(i) + ", got " + JsonKind(j[i]));
            return false;
        }
        out[i] = j[i].get<int>();
    }
    return true;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Quaternions, colours, curves

void Codec<glm::quat>::Read(const Json& j, glm::quat& v, ReadContext& cx) {
    // The element count alone picks the form: three numbers are Euler angles, four are a
    // quaternion. On any error `v` keeps its old value.
    if (j.is_array() && j.size() == 3) {
        float e[3];
        if (detail::ReadFloats(j, e, 3, cx)) v = Transform::EulerToQuat({e[0], e[1], e[2]});
        return;
    }
    if (!j.is_array() || j.size() != 4) {
        cx.Error("expected a quaternion [x, y, z, w] or Euler angles [x, y, z], got " +
                 JsonKind(j));
        return;
    }
    float q[4];
    if (!detail::ReadFloats(j, q, 4, cx)) return;
    // The glm constructor takes w first while the JSON puts it last, so [0, 0, 0, 1] becomes
    // quat(1, 0, 0, 0), the identity.
    glm::quat r(q[3], q[0], q[1], q[2]);
    float len = glm::length(r);
    // Written as a negated comparison so that NaN fails too. A near-zero or infinite length would
    // make the division below yield a meaningless rotation.
    if (!(len > 1e-6f) || !std::isfinite(len)) {
        cx.Error("the quaternion has no length");
        return;
    }
    // Authored values need not have unit length: [0, 0, 0, 2] is stored as [0, 0, 0, 1].
    v = r / len;
}

// Four elements in the order Read expects, so the value comes back through the quaternion branch
// and never as Euler angles.
Json Codec<glm::quat>::Write(const glm::quat& v, WriteContext&) {
    return Json::array({v.x, v.y, v.z, v.w});
}

namespace {
// Answers 0 to 15, or -1 for a character that is no hex digit; the caller relies on the negative
// value to reject the string.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void Codec<Color>::Read(const Json& j, Color& v, ReadContext& cx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1, so the six-digit form is opaque.
            float ch[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each step takes two digits after the '#', and i / 2 is the channel. "#FF8000" runs
            // with i = 0, 2, 4 and gives 255/255, 128/255 and 0/255, leaving alpha at 1.
            for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = {ch[0], ch[1], ch[2], ch[3]};
                return;
            }
        }
        cx.Error(Quoted(s) + " is not a colour (#RRGGBB or #RRGGBBAA)");
        return;
    }
    // Array channels are taken as they are, with no scaling by 255 and no clamping, so values
    // above 1 survive.
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float ch[4] = {0, 0, 0, 1};
        if (detail::ReadFloats(j, ch, j.size(), cx)) v = {ch[0], ch[1], ch[2], ch[3]};
        return;
    }
    cx.Error("expected a colour [r, g, b(, a)] or \"#RRGGBB(AA)\", got " + JsonKind(j));
}

Json Codec<Color>::Write(const Color& v, WriteContext&) {
    return Json::array({v.r, v.g, v.b, v.a});
}

void Codec<AnimationCurve>::Read(const Json& j, AnimationCurve& v, ReadContext& cx) {
    if (!j.is_array()) {
        cx.Error("expected an array of keys, got " + JsonKind(j));
        return;
    }
    std::vector<Keyframe> keys;
    // One bad key marks the whole curve as failed, yet the loop goes on so that the remaining keys
    // are checked and reported in the same run.
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
        // Adds "[i]" to the field path until the end of this iteration, also when it leaves
        // through `continue`. A bad time in the third key of "curve" is reported at
        // "curve[2].time".
        FieldScope s(cx, IndexPart(i));
        const Json& k = j[i];
        Keyframe key;
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            // The two-number form leaves both tangents at 0, whereas an object that omits them
            // keeps what a default Keyframe holds.
            float f[4] = {0, 0, 0, 0};
            if (!detail::ReadFloats(k, f, k.size(), cx)) {
                ok = false;
                continue;
            }
            key = {f[0], f[1], f[2], f[3]};
        } else if (k.is_object()) {
            static const char* names[] = {"time", "value", "inTangent", "outTangent"};
            // Must stay in the same order as `names`: the position found there selects the slot to
            // write.
            float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
            // Named members rather than a structured binding: clang 15 cannot capture a binding.
            for (auto item : k.items()) {
                const std::string& name = item.key();
                auto& val = item.value();
                auto it = std::find_if(std::begin(names), std::end(names),
                                       [&](const char* n) { return name == n; });
                if (it == std::end(names)) {
                    cx.Error("unknown key field " + Quoted(name) +
                             " (time, value, inTangent, outTangent)");
                    ok = false;
                    continue;
                }
                FieldScope fs(cx, name);
                if (!val.is_number()) {
                    cx.Error("expected a number, got " + JsonKind(val));
                    ok = false;
                    continue;
                }
                if (!detail::NumberFits(val, *slots[it - std::begin(names)])) {
                    cx.Error("the number " + val.dump() + " is out of range");
                    ok = false;
                }
            }
            // Presence is tested after the members are read, so a misspelt "time" is reported both
            // as an unknown field and as a missing one.
            if (!k.contains("time") || !k.contains("value")) {
                cx.Error("a key needs \"time\" and \"value\"");
                ok = false;
                continue;
            }
        } else {
            cx.Error("expected a key {\"time\", \"value\", ...} or [time, value(, in, out)], got " +
                     JsonKind(k));
            ok = false;
            continue;
        }
        keys.push_back(key);
    }
    // The target curve is replaced as a whole or not at all.
    if (ok) v = AnimationCurve(std::move(keys));
}

// Writes the object form with all four members, so tangents do not depend on any default when read
// back.
Json Codec<AnimationCurve>::Write(const AnimationCurve& v, WriteContext&) {
    Json a = Json::array();
    for (auto& k : v.Keys())
        a.push_back({{"time", k.time},
                     {"value", k.value},
                     {"inTangent", k.inTangent},
                     {"outTangent", k.outTangent}});
    return a;
}

// ---------------------------------------------------------------------------------------------
// References

Object* ResolveReference(const Json& j, const TypeInfo& wanted, ReadContext& cx, bool& ok) {
    // A null result is ambiguous, since an authored null and a failure both return nullptr. `ok`
    // tells them apart: the caller clears its reference when it is true and leaves it alone when
    // it is false.
    ok = false;
    if (j.is_null()) {
        ok = true;
        return nullptr;
    }
    auto badShape = [&] {
        cx.Error("expected null, {\"ref\": \"<id>\"} or {\"asset\": \"<path>\"}, got " +
                 (j.is_object() ? ShortDump(j) : JsonKind(j)));
    };
    // Exactly one member is allowed, so an object with both "ref" and "asset" is refused instead
    // of one silently winning.
    if (!j.is_object() || j.size() != 1) {
        badShape();
        return nullptr;
    }
    Object* target = nullptr;
    std::string what;
    if (j.contains("ref") && j["ref"].is_string()) {
        const std::string id = j["ref"].get<std::string>();
        // An empty function means the document has no local ids at all, which deserves a different
        // message from an id that is not found.
        if (!cx.findLocal) {
            cx.Error("a local reference (" + Quoted(id) +
                     ") works only inside scene and template documents");
            return nullptr;
        }
        target = cx.findLocal(id);
        if (!target) {
            cx.Error("reference to unknown id " + Quoted(id));
            return nullptr;
        }
        what = "reference to " + Quoted(id);
    } else if (j.contains("asset") && j["asset"].is_string()) {
        const std::string path = j["asset"].get<std::string>();
        std::string problem;
        target = cx.loadAsset ? cx.loadAsset(path, problem) : nullptr;
        if (!target) {
            // The loader's own explanation is preferred; the general text covers a loader that
            // gave none and a context without a loader.
            cx.Error(problem.empty() ? "no asset at " + Quoted(path) : problem);
            return nullptr;
        }
        what = "asset " + Quoted(path);
        // A template stands for the component of the wanted class on its root.
        if (auto* root = dynamic_cast<SceneObject*>(target);
            root && wanted.IsA(Component::StaticType())) {
            // The swap happens only when the field wants a component. A field that wants a
            // SceneObject keeps the root itself and goes straight to the type check below.
            Component* c = root->GetComponent(wanted);
            if (!c) {
                cx.Error(what + " has no " + wanted.FullName() + " on its root");
                return nullptr;
            }
            target = c;
        }
    } else {
        badShape();
        return nullptr;
    }
    // Applies to both forms. A local id may name an object, a transform or a component, so finding
    // it says nothing about its class.
    if (!target->GetType().IsA(wanted)) {
        cx.Error(what + " is a " + target->GetType().FullName() + ", not a " + wanted.FullName());
        return nullptr;
    }
    ok = true;
    return target;
}

// A null or destroyed target is written as null. An object inside the written document gets its
// local id even if it also has an asset path, which keeps references within one tree local.
Json WriteReference(const Object* target, WriteContext& wx) {
    if (!target || target->IsDestroyed()) return nullptr;
    if (wx.localId)
        if (auto id = wx.localId(*target)) return {{"ref", *id}};
    if (wx.assetPath)
        if (auto path = wx.assetPath(*target)) return {{"asset", *path}};
    // Failing here stops the write, because writing null would lose the reference without a trace.
    throw std::logic_error("Cannot write a reference to " + target->ToString() +
                           ": it is neither in the document nor a loaded asset");
}

// ---------------------------------------------------------------------------------------------
// Field lists

void ReadFieldsInto(const std::vector<std::pair<const FieldList*, void*>>& lists, const Json& j,
                    ReadContext& cx, const std::string& typeName) {
    // Values are applied one field at a time, so an error in one leaves the fields already read in
    // place. Whoever collects errors has to discard the object.
    if (!j.is_object()) {
        cx.Error("expected an object with the fields of " + typeName + ", got " + JsonKind(j));
        return;
    }
    // The JSON library keeps object keys sorted by name, so fields are read in that order, not in
    // the order of the document or of the field list. Property setters must not rely on another
    // field having been read first.
    for (auto& [key, value] : j.items()) {
        const FieldInfo* found = nullptr;
        void* self = nullptr;
        // The most derived class first, so that a subclass's field hides a base's of the same name.
        for (auto it = lists.rbegin(); it != lists.rend() && !found; ++it)
            if (auto* f = it->first->Find(key)) {
                found = f;
                self = it->second;
            }
        if (!found) {
            cx.Error("unknown field " + Quoted(key) + " of " + typeName);
            continue;
        }
        FieldScope s(cx, key);
        // `self` belongs to the list the field was found in, as the stored function casts it back
        // to exactly that class.
        found->read(self, value, cx);
    }
}

Json WriteFieldsOf(const std::vector<std::pair<const FieldList*, const void*>>& lists,
                   WriteContext& wx) {
    // Lists arrive with bases first, so when a base and a subclass share a field name the
    // subclass's value overwrites the base's. That matches the reader, which searches the subclass
    // first.
    Json out = Json::object();
    for (auto& [list, self] : lists)
        for (auto& f : list->fields) out[f.name] = f.write(self, wx);
    return out;
}

namespace {
// Serves the const and non-const overloads; P is the matching pointer type. Classes on the chain
// without a field list are skipped.
template <class O, class P>
std::vector<std::pair<const FieldList*, P>> ListsOf(O& o) {
    std::vector<std::pair<const FieldList*, P>> out;
    // Each list gets its own pointer from `fromObject`, because a void* made from an Object* need
    // not be the address its class expects. The const_cast only fits that function's signature:
    // for a const object the result is stored as const void*.
    for (const TypeInfo* t = &o.GetType(); t; t = t->Base())
        if (auto* list = t->Extension<FieldList>())
            out.emplace_back(list,
                             list->fromObject(const_cast<Object*>(&static_cast<const Object&>(o))));
    // The walk goes from the object's class up to its root, and callers count on the opposite
    // order.
    std::reverse(out.begin(), out.end());
    return out;
}
}  // namespace

std::vector<std::pair<const FieldList*, void*>> FieldListsOf(Object& o) {
    return ListsOf<Object, void*>(o);
}
std::vector<std::pair<const FieldList*, const void*>> FieldListsOf(const Object& o) {
    return ListsOf<const Object, const void*>(o);
}

// A list that holds nothing but a copy hook, like the two at the end of this file, does not count.
bool HasReflectedFields(const TypeInfo& type) {
    for (const TypeInfo* t = &type; t; t = t->Base())
        if (auto* list = t->Extension<FieldList>(); list && !list->fields.empty()) return true;
    return false;
}

// Changes references in place, so it suits an object that already holds the original's values.
// Fields without a remap function, such as those added with Property, are passed over.
void RemapReflectedReferences(Object& o, const CloneMap& map) {
    for (auto& [list, self] : FieldListsOf(o))
        for (auto& f : list->fields)
            if (f.remap) f.remap(self, map);
}

void ReadObjectFields(Object& o, const Json& j, ReadContext& cx) {
    ReadFieldsInto(FieldListsOf(o), j, cx, o.GetType().FullName());
}

Json WriteObjectFields(const Object& o, WriteContext& wx) {
    return WriteFieldsOf(FieldListsOf(o), wx);
}

void CopyReflectedFields(Object& copy, const Object& original, const CloneMap& map) {
    // Equal types guarantee that both objects yield the same lists in the same order, which the
    // shared index below depends on. A base and its subclass are refused as well.
    if (&copy.GetType() != &original.GetType())
        throw std::logic_error("Cannot copy the fields of " + original.ToString() + " into " +
                               copy.ToString() + ": the classes differ");
    auto to = FieldListsOf(copy);
    auto from = FieldListsOf(original);
    for (std::size_t i = 0; i < to.size(); ++i) {
        const FieldList& list = *to[i].first;
        // A field that can hold references is assigned and then remapped within its own copy
        // function, so no separate remap pass is needed afterwards.
        for (auto& f : list.fields) f.copy(to[i].second, from[i].second, map);
        // The hook runs after its own class's fields but before those of the next subclass, so it
        // cannot count on subclass fields being copied.
        if (list.copyAlso) list.copyAlso(to[i].second, from[i].second);
    }
}

// Has to run before the first instantiation whose copies should carry their listed fields. The
// lambda captures nothing and merely forwards, as components are Objects.
void InstallFieldCopier() {
    Component::SetFieldCopier([](Component& copy, const Component& original, const CloneMap& map) {
        CopyReflectedFields(copy, original, map);
    });
}

}  // namespace platform

// The engine's own state that instantiation carries although documents author it outside the
// field lists.

// Documents author the flag with the component's "enabled" key.
PLATFORM_FIELDS(platform::Behaviour, f) {
    // The flag is not a listed field, so without this hook a copy of a disabled behaviour would
    // keep whatever its default constructor set.
    f.CopyAlso([](platform::Behaviour& copy, const platform::Behaviour& original) {
        copy.enabled_ = original.enabled_;
    });
}

// Documents author the pose with the transform's "position", "rotation" and "scale" keys.
PLATFORM_FIELDS(platform::Transform, f) {
    // Carries just the local pose, by plain assignment to the members. Parent and child links are
    // not touched here.
    f.CopyAlso([](platform::Transform& copy, const platform::Transform& original) {
        copy.local_position_ = original.local_position_;
        copy.local_rotation_ = original.local_rotation_;
        copy.local_scale_ = original.local_scale_;
    });
}
