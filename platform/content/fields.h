#pragma once
// Field reflection for authored content. A class lists its authored fields once, next to the
// class, and its library's registration names the class (RegisterFields). The loader reads them
// from JSON, the writer writes them back, and instantiation points references at the copies:
//
//   // in mover.cpp, at global scope (private members are reachable: the class's PLATFORM_TYPE
//   // befriends platform::TypeAccess; plain records declare `friend struct platform::TypeAccess;`
//   // or keep their fields public)
//   PLATFORM_FIELDS(Game::Mover, f) {
//       f.Field("speed", &Game::Mover::speed_);
//       f.Field("target", &Game::Mover::target_);
//   }
//
// Copies use the same lists. Instantiate (and so every pool) makes each component of the copy
// with its class's default constructor and then copies exactly the listed fields, bases first
// and in list order (a Property through its setter), pointing references into the copied tree at
// the copies; this runs once every copy of the tree exists, before any of its callbacks. So a new
// component class needs no copy constructor (Component's is deleted): list every authored field.
// The rare state that is not authored but must survive a copy goes in a hook beside the fields,
// with one line saying why; it runs after the class's fields:
//
//       // The path is baked by the editor tool, not authored.
//       f.CopyAlso([](Game::Mover& copy, const Game::Mover& original) {
//           copy.path_ = original.path_;
//       });
//
// Classes registered with PLATFORM_TYPE keep their field list in their TypeInfo, so a subclass
// reads its bases' fields too. Any other class is a plain record (a nested value); it needs
// PLATFORM_RECORD(Type, "Dotted.Name", f) { ... } instead, which also names it in messages.
//
// Field kinds and their JSON: bool; integers (range-checked); float and double; string; enums by
// member name (PLATFORM_ENUM); glm vec2/3/4 and ivec2/3 as arrays; Color as [r,g,b(,a)] or
// "#RRGGBB(AA)"; glm::quat as [x,y,z,w] or Euler degrees [x,y,z]; std::vector as an array;
// records as objects; Ref<T> as null, {"ref": "<local id>"} or {"asset": "<path>"};
// AnimationCurve as an array of keys ({"time","value","inTangent","outTangent"} or
// [time, value(, in, out)]); SerializableDictionary as [{"key": k, "value": v}, ...].

#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/content/curve.h"
#include "platform/content/dictionary.h"
#include "platform/log/quote.h"
#include "platform/object/object.h"
#include "platform/types/color.h"
#include "platform/types/type_info.h"

namespace platform {

using Json = nlohmann::json;

// Where a value being read sits, how to report a problem with it, and how to resolve references.
class ReadContext {
public:
    std::string file;
    std::string objectPath;
    // The field being read, e.g. "Game.Mover.speed" or "levels[2].x".
    std::string field;
    std::vector<std::string>* errors = nullptr;
    // Local ids of the document; empty in documents without objects.
    std::function<Object*(const std::string& id)> findLocal;
    // Another asset by path; answers null and sets `problem` when it cannot.
    std::function<Object*(const std::string& path, std::string& problem)> loadAsset;

    void Error(const std::string& message) const;
    // "<file>: <object path>: <field>: message", leaving out empty parts.
    static std::string Format(const std::string& file, const std::string& objectPath,
                              const std::string& field, const std::string& message);
};

// Appends to the field path for the lifetime of the scope.
class FieldScope {
public:
    FieldScope(ReadContext& cx, const std::string& part) : cx_(cx), saved_(cx.field.size()) {
        if (!part.empty() && part[0] != '[' && !cx.field.empty()) cx.field += '.';
        cx.field += part;
    }
    ~FieldScope() { cx_.field.resize(saved_); }

private:
    ReadContext& cx_;
    std::size_t saved_;
};

class WriteContext {
public:
    // The local id of an object inside the document being written, when it is one.
    std::function<std::optional<std::string>(const Object&)> localId;
    // The path of a loaded asset (for a component: of the template that holds it).
    std::function<std::optional<std::string>(const Object&)> assetPath;
};

// "[i]" for field paths. (Built by hand: g++ 12 at -O3 flags a short literal + std::string
// with a false -Wrestrict.)
inline std::string IndexPart(std::size_t i) {
    std::string s = std::to_string(i);
    s.insert(0, 1, '[');
    s.push_back(']');
    return s;
}

// What kind of JSON value `j` is, for messages.
std::string JsonKind(const Json& j);
// A value as JSON text for messages, cut short (see Printable).
std::string ShortDump(const Json& j);

struct FieldList;

// One reflected field.
struct FieldInfo {
    std::string name;
    std::function<void(void* self, const Json&, ReadContext&)> read;
    std::function<Json(const void* self, WriteContext&)> write;
    // Empty when the field can hold no references.
    std::function<void(void* self, const CloneMap&)> remap;
    // Copies the field of `original` (an object of the same class) into `self`, pointing its
    // references at the copies in `map`.
    std::function<void(void* self, const void* original, const CloneMap& map)> copy;
    // What the field (or each element of a list, each value of a dictionary) holds, for tools
    // that make values of it: an enum, a reference's class, or a record's fields. Null otherwise.
    const EnumInfo* enumType = nullptr;
    const TypeInfo* referenceType = nullptr;
    const FieldList* recordType = nullptr;
};

struct FieldList {
    std::string typeName;
    std::vector<FieldInfo> fields;
    // State besides the fields that a copy carries (FieldBuilder::CopyAlso); may be empty.
    std::function<void(void* self, const void* original)> copyAlso;
    // From the most derived object to this list's class (for classes with a TypeInfo).
    std::function<void*(Object*)> fromObject;
    // Set once the class's describe function has filled the list.
    bool described = false;
    const FieldInfo* Find(const std::string& name) const {
        for (auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
};

template <class T>
FieldList& RecordFieldsOf() {
    static FieldList list;
    return list;
}

// Reads a JSON object into `self` through the lists, reporting unknown fields. Missing fields keep
// their values.
void ReadFieldsInto(const std::vector<std::pair<const FieldList*, void*>>& lists, const Json& j,
                    ReadContext& cx, const std::string& typeName);
Json WriteFieldsOf(const std::vector<std::pair<const FieldList*, const void*>>& lists,
                   WriteContext& wx);

// The reflected fields of an object's class and its bases, bases first.
std::vector<std::pair<const FieldList*, void*>> FieldListsOf(Object& o);
std::vector<std::pair<const FieldList*, const void*>> FieldListsOf(const Object& o);
bool HasReflectedFields(const TypeInfo& t);
// Points every reflected reference of `o` at its copy (instantiation).
void RemapReflectedReferences(Object& o, const CloneMap& map);
// Copies every reflected field (and CopyAlso state) of `original` into `copy`, an object of the
// same class, pointing references at their copies in `map` (instantiation).
void CopyReflectedFields(Object& copy, const Object& original, const CloneMap& map);
// Makes component copies (Instantiate) copy the reflected fields; the engine layer's registration
// calls it.
void InstallFieldCopier();
// Reads/writes every reflected field of an object from/to a JSON object.
void ReadObjectFields(Object& o, const Json& j, ReadContext& cx);
Json WriteObjectFields(const Object& o, WriteContext& wx);

// Resolves a reference for Ref<T>; reports a wrong target type. `wanted` is T's TypeInfo.
Object* ResolveReference(const Json& j, const TypeInfo& wanted, ReadContext& cx, bool& ok);
Json WriteReference(const Object* target, WriteContext& wx);

// ---------------------------------------------------------------------------------------------
// Codecs

template <class T>
struct Codec;

namespace detail {
template <class T>
concept HasStaticType = requires {
    T::StaticType();
};
template <class E>
concept RegisteredEnum = std::is_enum_v<E> && requires {
    ::platform::EnumTraits<E>::Info();
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsDictionary : std::false_type {};
template <class K, class V>
struct IsDictionary<SerializableDictionary<K, V>> : std::true_type {};

bool ReadFloats(const Json& j, float* out, std::size_t n, ReadContext& cx);

// A JSON number as F; false when F cannot hold it (beyond its range, or so small that it would
// read as 0). Any 64-bit integer is within a float's range.
template <class F>
bool NumberFits(const Json& j, F& out) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<F>::max()))
            return false;
        const F f = static_cast<F>(d);
        if (d != 0 && f == 0) return false;
        out = f;
        return true;
    }
    out = j.get<F>();
    return true;
}
bool ReadInts(const Json& j, int* out, std::size_t n, ReadContext& cx);
}  // namespace detail

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& cx) {
        if (j.is_boolean())
            v = j.get<bool>();
        else
            cx.Error("expected true or false, got " + JsonKind(j));
    }
    static Json Write(const bool& v, WriteContext&) { return v; }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static void Read(const Json& j, I& v, ReadContext& cx) {
        if (!j.is_number_integer()) {
            cx.Error("expected an integer, got " + JsonKind(j));
            return;
        }
        bool fits = j.is_number_unsigned() ? std::in_range<I>(j.get<std::uint64_t>())
                                           : std::in_range<I>(j.get<std::int64_t>());
        if (!fits) {
            cx.Error("the integer " + j.dump() + " is out of range");
            return;
        }
        v = j.get<I>();
    }
    static Json Write(const I& v, WriteContext&) { return v; }
};

template <class F>
requires std::is_floating_point_v<F>
struct Codec<F> {
    static void Read(const Json& j, F& v, ReadContext& cx) {
        if (!j.is_number())
            cx.Error("expected a number, got " + JsonKind(j));
        else if (!detail::NumberFits(j, v))
            cx.Error("the number " + j.dump() + " is out of range");
    }
    static Json Write(const F& v, WriteContext&) { return v; }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& cx) {
        if (j.is_string())
            v = j.get<std::string>();
        else
            cx.Error("expected a string, got " + JsonKind(j));
    }
    static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
    static_assert(detail::RegisteredEnum<E>, "register the enum's member names with PLATFORM_ENUM");
    static void Read(const Json& j, E& v, ReadContext& cx) {
        const EnumInfo& info = EnumOf<E>();
        if (!j.is_string()) {
            cx.Error("expected a member name of " + info.FullName() + ", got " + JsonKind(j));
            return;
        }
        long long value = 0;
        if (info.TryValueOf(j.get<std::string>(), value)) {
            v = static_cast<E>(value);
            return;
        }
        std::string names;
        for (auto& m : info.Members()) names += (names.empty() ? "" : ", ") + m.name;
        cx.Error(Quoted(j.get<std::string>()) + " is not a member of " + info.FullName() + " (" +
                 names + ")");
    }
    static Json Write(const E& v, WriteContext&) { return EnumName(v); }
};

template <glm::length_t N, class S, glm::qualifier Q>
struct Codec<glm::vec<N, S, Q>> {
    using V = glm::vec<N, S, Q>;
    static void Read(const Json& j, V& v, ReadContext& cx) {
        if constexpr (std::is_same_v<S, float>) {
            float tmp[N];
            if (detail::ReadFloats(j, tmp, N, cx))
                for (int i = 0; i < N; ++i) v[i] = tmp[i];
        } else {
            static_assert(std::is_same_v<S, int>, "vectors of float or int");
            int tmp[N];
            if (detail::ReadInts(j, tmp, N, cx))
                for (int i = 0; i < N; ++i) v[i] = tmp[i];
        }
    }
    static Json Write(const V& v, WriteContext&) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

template <>
struct Codec<glm::quat> {
    static void Read(const Json& j, glm::quat& v, ReadContext& cx);
    static Json Write(const glm::quat& v, WriteContext&);
};

template <>
struct Codec<Color> {
    static void Read(const Json& j, Color& v, ReadContext& cx);
    static Json Write(const Color& v, WriteContext&);
};

template <>
struct Codec<AnimationCurve> {
    static void Read(const Json& j, AnimationCurve& v, ReadContext& cx);
    static Json Write(const AnimationCurve& v, WriteContext&);
};

template <class T>
struct Codec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, ReadContext& cx) {
        bool ok = false;
        Object* o = ResolveReference(j, T::StaticType(), cx, ok);
        if (!ok) return;
        if (!o) {
            v = Ref<T>();
            return;
        }
        // A C++ subclass without a type of its own answers its base's TypeInfo; check for real.
        T* t = dynamic_cast<T*>(o);
        if (!t) {
            cx.Error("the reference target " + o->ToString() + " is not of the field's class");
            return;
        }
        v = Ref<T>(t);
    }
    static Json Write(const Ref<T>& v, WriteContext& wx) { return WriteReference(v.Get(), wx); }
    static void Remap(Ref<T>& v, const CloneMap& map) { map.Remap(v); }
};

template <class V, class A>
struct Codec<std::vector<V, A>> {
    static void Read(const Json& j, std::vector<V, A>& v, ReadContext& cx) {
        if (!j.is_array()) {
            cx.Error("expected an array, got " + JsonKind(j));
            return;
        }
        std::vector<V, A> out;
        out.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldScope s(cx, IndexPart(i));
            V item{};
            Codec<V>::Read(j[i], item, cx);
            out.push_back(std::move(item));
        }
        v = std::move(out);
    }
    static Json Write(const std::vector<V, A>& v, WriteContext& wx) {
        Json a = Json::array();
        for (auto& item : v) a.push_back(Codec<V>::Write(item, wx));
        return a;
    }
    static void Remap(std::vector<V, A>& v, const CloneMap& map) requires requires(V& x) {
        Codec<V>::Remap(x, map);
    }
    {
        for (auto& item : v) Codec<V>::Remap(item, map);
    }
};

template <class K, class V>
struct Codec<SerializableDictionary<K, V>> {
    using D = SerializableDictionary<K, V>;
    static void Read(const Json& j, D& v, ReadContext& cx) {
        if (!j.is_array()) {
            cx.Error("expected an array of {\"key\", \"value\"} pairs, got " + JsonKind(j));
            return;
        }
        D out;
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldScope s(cx, IndexPart(i));
            const Json& e = j[i];
            if (!e.is_object() || !e.contains("key") || !e.contains("value") || e.size() != 2) {
                cx.Error("expected an object with \"key\" and \"value\", got " + JsonKind(e));
                continue;
            }
            K key{};
            V value{};
            std::size_t before = cx.errors ? cx.errors->size() : 0;
            {
                FieldScope k(cx, "key");
                Codec<K>::Read(e["key"], key, cx);
            }
            {
                FieldScope vs(cx, "value");
                Codec<V>::Read(e["value"], value, cx);
            }
            if (cx.errors && cx.errors->size() != before) continue;
            if (out.ContainsKey(key)) {
                cx.Error("duplicate key " + ShortDump(e["key"]));
                continue;
            }
            out.MutablePairs().emplace_back(std::move(key), std::move(value));
        }
        v = std::move(out);
    }
    static Json Write(const D& v, WriteContext& wx) {
        Json a = Json::array();
        for (auto& [k, val] : v.Pairs())
            a.push_back({{"key", Codec<K>::Write(k, wx)}, {"value", Codec<V>::Write(val, wx)}});
        return a;
    }
    static void Remap(D& v, const CloneMap& map) {
        if constexpr (requires(V & x) { Codec<V>::Remap(x, map); })
            for (auto& p : v.MutablePairs()) Codec<V>::Remap(p.second, map);
    }
};

// Anything else is a record: a plain class with PLATFORM_RECORD fields.
template <class T>
struct Codec {
    static constexpr bool kIsRecord = true;
    static_assert(std::is_class_v<T> && !detail::HasStaticType<T>,
                  "engine objects are held by Ref<T>, not by value");
    static void Read(const Json& j, T& v, ReadContext& cx) {
        const FieldList& list = RecordFieldsOf<T>();
        if (list.typeName.empty()) {
            cx.Error("record type has no registered fields (PLATFORM_RECORD)");
            return;
        }
        ReadFieldsInto({{&list, &v}}, j, cx, list.typeName);
    }
    static Json Write(const T& v, WriteContext& wx) {
        return WriteFieldsOf({{&RecordFieldsOf<T>(), &v}}, wx);
    }
    static void Remap(T& v, const CloneMap& map) {
        for (auto& f : RecordFieldsOf<T>().fields)
            if (f.remap) f.remap(&v, map);
    }
};

// ---------------------------------------------------------------------------------------------
// Registration

namespace detail {
template <class V>
void DescribeHeld(FieldInfo& f) {
    if constexpr (IsVector<V>::value) {
        DescribeHeld<typename V::value_type>(f);
    } else if constexpr (IsDictionary<V>::value) {
        DescribeHeld<typename V::Pair::second_type>(f);
    } else if constexpr (IsRef<V>::value) {
        f.referenceType = &std::remove_pointer_t<decltype(V().Get())>::StaticType();
    } else if constexpr (RegisteredEnum<V>) {
        f.enumType = &EnumOf<V>();
    } else if constexpr (requires { Codec<V>::kIsRecord; }) {
        f.recordType = &RecordFieldsOf<V>();
    }
}
}  // namespace detail

template <class T>
class FieldBuilder {
public:
    explicit FieldBuilder(FieldList& list) : list_(list) {}

    template <class V, class C>
    FieldBuilder& Field(std::string name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
        FieldInfo f;
        f.name = std::move(name);
        detail::DescribeHeld<V>(f);
        f.read = [member](void* self, const Json& j, ReadContext& cx) {
            Codec<V>::Read(j, static_cast<T*>(self)->*member, cx);
        };
        f.write = [member](const void* self, WriteContext& wx) {
            return Codec<V>::Write(static_cast<const T*>(self)->*member, wx);
        };
        if constexpr (requires(V & x, const CloneMap& m) { Codec<V>::Remap(x, m); }) {
            f.remap = [member](void* self, const CloneMap& map) {
                Codec<V>::Remap(static_cast<T*>(self)->*member, map);
            };
            f.copy = [member](void* self, const void* original, const CloneMap& map) {
                V& v = static_cast<T*>(self)->*member;
                v = static_cast<const T*>(original)->*member;
                Codec<V>::Remap(v, map);
            };
        } else {
            f.copy = [member](void* self, const void* original, const CloneMap&) {
                static_cast<T*>(self)->*member = static_cast<const T*>(original)->*member;
            };
        }
        for (auto& existing : list_.fields)
            if (existing.name == f.name)
                throw std::logic_error("field \"" + f.name + "\" of " + list_.typeName +
                                       " is registered twice");
        list_.fields.push_back(std::move(f));
        return *this;
    }

    // A field read and written through accessors, for values whose setters do more than store
    // (`get(const T&)` answers something convertible to V, `set(T&, V)` applies it).
    template <class V, class Get, class Set>
    FieldBuilder& Property(std::string name, Get get, Set set) {
        FieldInfo f;
        f.name = std::move(name);
        detail::DescribeHeld<V>(f);
        f.read = [get, set](void* self, const Json& j, ReadContext& cx) {
            T& t = *static_cast<T*>(self);
            V v = static_cast<V>(get(static_cast<const T&>(t)));
            Codec<V>::Read(j, v, cx);
            set(t, v);
        };
        f.write = [get](const void* self, WriteContext& wx) {
            return Codec<V>::Write(static_cast<V>(get(*static_cast<const T*>(self))), wx);
        };
        f.copy = [get, set](void* self, const void* original, const CloneMap&) {
            set(*static_cast<T*>(self), static_cast<V>(get(*static_cast<const T*>(original))));
        };
        for (auto& existing : list_.fields)
            if (existing.name == f.name)
                throw std::logic_error("field \"" + f.name + "\" of " + list_.typeName +
                                       " is registered twice");
        list_.fields.push_back(std::move(f));
        return *this;
    }

    // State besides the fields that a copy must carry (see the top of this file); one hook per
    // class.
    FieldBuilder& CopyAlso(void (*hook)(T& copy, const T& original)) {
        if (list_.copyAlso) throw std::logic_error(list_.typeName + " has two copy hooks");
        list_.copyAlso = [hook](void* self, const void* original) {
            hook(*static_cast<T*>(self), *static_cast<const T*>(original));
        };
        return *this;
    }

private:
    FieldList& list_;
};

// Makes the class's (or plain record's) field list known, and a class itself to TypeRegistry.
// A library's registration function calls it for each class with PLATFORM_FIELDS or
// PLATFORM_RECORD; a second call does nothing. The describe function is reached by its symbol:
// it is defined beside the class, where its fields are visible.
template <class T>
void RegisterFields() {
    static_assert(
        requires { sizeof(T); }, "without its definition a class reads as a record");
    FieldList* list;
    if constexpr (detail::HasStaticType<T>) {
        list = &T::StaticType().template EnsureExtension<FieldList>();
        if (list->described) return;
        list->typeName = T::StaticType().FullName();
        list->fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
    } else {
        list = &RecordFieldsOf<T>();
        if (list->described) return;
        list->typeName = TypeAccess::RecordName<T>();
    }
    FieldBuilder<T> b(*list);
    TypeAccess::DescribeFields<T>(b);
    list->described = true;
}

// At global scope, in one .cpp: PLATFORM_FIELDS(Ns::Class, f) { f.Field("name",
// &Ns::Class::member); }, and RegisterFields<Ns::Class>() in the library's registration function.
#define PLATFORM_FIELDS(T, f) \
    template <>               \
    void platform::TypeAccess::DescribeFields<T>(::platform::FieldBuilder<T> & f)
// The same for a plain record, with the dotted name used in messages.
#define PLATFORM_RECORD(T, FullName, f)                 \
    template <>                                         \
    const char* platform::TypeAccess::RecordName<T>() { \
        return FullName;                                \
    }                                                   \
    PLATFORM_FIELDS(T, f)

}  // namespace platform
