#pragma once
// Run-time type information for every framework-visible class: dotted names, the base chain,
// attributes inherited along it, factories, enum member names, methods callable by name, and
// which engine callbacks a class declares itself.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform {

class Object;

// Base of every class attribute. An attribute is a plain object; readers ask for it by C++ type.
struct Attribute {
    virtual ~Attribute() = default;
};

class TypeInfo {
public:
    using Factory = std::function<std::unique_ptr<Object>()>;
    using Method = std::function<void(Object&)>;

    TypeInfo(std::string fullName, const TypeInfo* base, std::type_index cppType, bool isAbstract);

    const std::string& FullName() const { return full_name_; }
    // The text after the last '.', or the whole name when it has none.
    const std::string& Name() const { return short_name_; }
    const TypeInfo* Base() const { return base_; }
    bool IsAbstract() const { return abstract_; }
    std::type_index CppType() const { return cpp_type_; }

    // True when this is `other` or derives from it.
    bool IsA(const TypeInfo& other) const;
    bool IsSubclassOf(const TypeInfo& other) const { return this != &other && IsA(other); }

    // Creates an instance; throws std::logic_error for abstract classes or classes without one.
    std::unique_ptr<Object> Create() const;
    bool HasFactory() const { return static_cast<bool>(factory_); }
    void SetFactory(Factory f) { factory_ = std::move(f); }

    // Attributes declared on this class itself, in registering order.
    template <class A, class... Args>
    TypeInfo& AddAttribute(Args&&... args) {
        attributes_.push_back(std::make_shared<A>(std::forward<Args>(args)...));
        return *this;
    }
    const std::vector<std::shared_ptr<const Attribute>>& OwnAttributes() const {
        return attributes_;
    }
    // The nearest attribute of type A on this class or its bases (own first).
    template <class A>
    const A* GetAttribute() const {
        for (const TypeInfo* t = this; t; t = t->base_)
            for (auto& a : t->attributes_)
                if (auto* p = dynamic_cast<const A*>(a.get())) return p;
        return nullptr;
    }
    // Every attribute of type A along the chain: own ones first, in registering order, then the
    // base's.
    template <class A>
    std::vector<const A*> GetAttributes() const {
        std::vector<const A*> out;
        for (const TypeInfo* t = this; t; t = t->base_)
            for (auto& a : t->attributes_)
                if (auto* p = dynamic_cast<const A*>(a.get())) out.push_back(p);
        return out;
    }
    template <class A>
    bool HasAttribute() const {
        return GetAttribute<A>() != nullptr;
    }

    // Parameterless methods callable by name, registered explicitly per class. Lookup walks the
    // base chain.
    TypeInfo& AddMethod(std::string name, Method m);
    const Method* FindMethod(std::string_view name) const;

    // Bit set of per-frame callbacks (see CallbackBit) the class or a base below the callback
    // root overrides; lets the loop skip behaviours that would do nothing.
    std::uint32_t CallbackOverrides() const { return callback_overrides_; }
    void SetCallbackOverrides(std::uint32_t m) { callback_overrides_ = m; }

    // Engine-callback names the class declares itself (not inherited, not a using-declaration).
    const std::vector<std::string>& DeclaredCallbacks() const { return declared_callbacks_; }
    // Those of DeclaredCallbacks() that are among `names`, in detection order.
    std::vector<std::string> DeclaredCallbacksAmong(
        std::initializer_list<std::string_view> names) const {
        std::vector<std::string> out;
        for (const auto& d : declared_callbacks_)
            for (auto n : names)
                if (d == n) out.push_back(d);
        return out;
    }
    void SetDeclaredCallbacks(std::vector<std::string> names) {
        declared_callbacks_ = std::move(names);
    }

    // Free-form per-type slots for subsystems (field reflection) keyed by purpose.
    template <class Slot>
    Slot* Extension() const {
        for (auto& [key, ptr] : extensions_)
            if (key == std::type_index(typeid(Slot))) return static_cast<Slot*>(ptr.get());
        return nullptr;
    }
    template <class Slot>
    Slot& EnsureExtension() const {
        if (auto* s = Extension<Slot>()) return *s;
        extensions_.emplace_back(
            std::type_index(typeid(Slot)),
            std::shared_ptr<void>(new Slot(), [](void* p) { delete static_cast<Slot*>(p); }));
        return *static_cast<Slot*>(extensions_.back().second.get());
    }

private:
    std::string full_name_;
    std::string short_name_;
    const TypeInfo* base_;
    std::type_index cpp_type_;
    bool abstract_;
    Factory factory_;
    std::vector<std::shared_ptr<const Attribute>> attributes_;
    std::vector<std::pair<std::string, Method>> methods_;
    std::vector<std::string> declared_callbacks_;
    std::uint32_t callback_overrides_ = ~0u;
    mutable std::vector<std::pair<std::type_index, std::shared_ptr<void>>> extensions_;
};

// The process-wide list of registered classes, in registration order.
class TypeRegistry {
public:
    static void Add(const TypeInfo& t);
    static const std::vector<const TypeInfo*>& All();
    static const TypeInfo* Find(std::string_view fullName);
    static const TypeInfo* Find(std::type_index cppType);
    // Every non-abstract registered class that is `base` or derives from it.
    static std::vector<const TypeInfo*> ConcreteSubclassesOf(const TypeInfo& base);
};

// The engine's eight per-object callbacks (creation, first frame, enabling, disabling,
// destruction, frame, late frame, fixed step) that framework bases forbid in concrete classes.
#define PLATFORM_PER_OBJECT_CALLBACKS                                                  \
    {                                                                                  \
        "OnWake", "OnFirstFrame", "OnEnabled", "OnDisabled", "OnDestroyed", "OnFrame", \
            "OnLateFrame", "OnFixedStep"                                               \
    }
// The seven of them without the late frame.
#define PLATFORM_PER_OBJECT_CALLBACKS_NO_LATE \
    { "OnFirstFrame", "OnWake", "OnEnabled", "OnDisabled", "OnDestroyed", "OnFrame", "OnFixedStep" }

// The engine-callback names that framework bases check for.
inline constexpr const char* kEngineCallbackNames[] = {
    "OnWake",        "OnFirstFrame", "OnEnabled",   "OnDisabled",     "OnDestroyed",
    "OnFrame",       "OnFixedStep",  "OnLateFrame", "OnTriggerEnter", "OnTriggerStay",
    "OnTriggerExit", "OnPreRender",  "OnAppQuit",   "OnAppPause"};

namespace detail {
template <class T>
struct MemberClass {
    using type = void;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) const> {
    using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) noexcept> {
    using type = C;
};
template <class T, class Self>
constexpr bool DeclaredBy() {
    return std::is_member_function_pointer_v<T> &&
           std::is_same_v<typename MemberClass<T>::type, Self>;
}
std::string ShortNameOf(const std::string& fullName);
}  // namespace detail

enum CallbackBit : std::uint32_t { kFixedStepBit = 1, kFrameBit = 2, kLateFrameBit = 4 };

template <class T>
class FieldBuilder;

// Granted friendship by PLATFORM_TYPE so that the declared-callback check sees private members.
struct TypeAccess {
    // Specialised per class by PLATFORM_FIELDS (platform/content/fields.h), so that field
    // reflection reaches private members.
    template <class T>
    static void DescribeFields(FieldBuilder<T>& f);
    // Specialised per plain record by PLATFORM_RECORD: the dotted name used in messages.
    template <class T>
    static const char* RecordName();

#define PLATFORM_DETECT_CALLBACK(N)                                               \
    if constexpr (requires { &Self::N; }) {                                       \
        if constexpr (::platform::detail::DeclaredBy<decltype(&Self::N), Self>()) \
            out.push_back(#N);                                                    \
    }
    template <class Self>
    static std::vector<std::string> DeclaredCallbacks() {
        std::vector<std::string> out;
        PLATFORM_DETECT_CALLBACK(OnWake)
        PLATFORM_DETECT_CALLBACK(OnFirstFrame)
        PLATFORM_DETECT_CALLBACK(OnEnabled)
        PLATFORM_DETECT_CALLBACK(OnDisabled)
        PLATFORM_DETECT_CALLBACK(OnDestroyed)
        PLATFORM_DETECT_CALLBACK(OnFrame)
        PLATFORM_DETECT_CALLBACK(OnFixedStep)
        PLATFORM_DETECT_CALLBACK(OnLateFrame)
        PLATFORM_DETECT_CALLBACK(OnTriggerEnter)
        PLATFORM_DETECT_CALLBACK(OnTriggerStay)
        PLATFORM_DETECT_CALLBACK(OnTriggerExit)
        PLATFORM_DETECT_CALLBACK(OnPreRender)
        PLATFORM_DETECT_CALLBACK(OnAppQuit)
        PLATFORM_DETECT_CALLBACK(OnAppPause)
        return out;
    }
#undef PLATFORM_DETECT_CALLBACK

    // A class marks its callback root with `using CallbackRoot = ThatClass;`.
    template <class Self>
    static std::uint32_t CallbackOverrides() {
        if constexpr (requires { typename Self::CallbackRoot; }) {
            using Root = typename Self::CallbackRoot;
            std::uint32_t m = 0;
            if constexpr (!std::is_same_v<
                              typename detail::MemberClass<decltype(&Self::OnFixedStep)>::type,
                              Root>)
                m |= kFixedStepBit;
            if constexpr (!std::is_same_v<
                              typename detail::MemberClass<decltype(&Self::OnFrame)>::type, Root>)
                m |= kFrameBit;
            if constexpr (!std::is_same_v<
                              typename detail::MemberClass<decltype(&Self::OnLateFrame)>::type,
                              Root>)
                m |= kLateFrameBit;
            return m;
        } else {
            return ~0u;
        }
    }

    template <class Self, class Base>
    static TypeInfo* Make(const char* fullName, void (*describe)(TypeInfo&)) {
        const TypeInfo* base = nullptr;
        if constexpr (!std::is_void_v<Base>) base = &Base::StaticType();
        auto* t =
            new TypeInfo(fullName, base, std::type_index(typeid(Self)), std::is_abstract_v<Self>);
        if constexpr (!std::is_abstract_v<Self> && std::is_default_constructible_v<Self> &&
                      std::is_base_of_v<Object, Self>) {
            t->SetFactory([] { return std::unique_ptr<Object>(new Self()); });
        }
        t->SetDeclaredCallbacks(DeclaredCallbacks<Self>());
        t->SetCallbackOverrides(CallbackOverrides<Self>());
        if (describe) describe(*t);
        TypeRegistry::Add(*t);
        return t;
    }
};

// Every registered class answers its TypeInfo statically and through the virtual GetType().
#define PLATFORM_TYPE_IMPL(Self, Base, FullName, Describe)                        \
public:                                                                           \
    static const ::platform::TypeInfo& StaticType() {                             \
        static const ::platform::TypeInfo* info =                                 \
            ::platform::TypeAccess::Make<Self, Base>(FullName, Describe);         \
        return *info;                                                             \
    }                                                                             \
    const ::platform::TypeInfo& GetType() const override { return StaticType(); } \
                                                                                  \
private:                                                                          \
    friend struct ::platform::TypeAccess;

// Inside a class body: PLATFORM_TYPE(MyClass, MyBase, "Dotted.Full.Name")
#define PLATFORM_TYPE(Self, Base, FullName) PLATFORM_TYPE_IMPL(Self, Base, FullName, nullptr)
// With a describe function `[](platform::TypeInfo& t) { t.AddAttribute<...>(); }` (a captureless
// lambda) for attributes and methods.
#define PLATFORM_TYPE_DESCRIBED(Self, Base, FullName, ...) \
    PLATFORM_TYPE_IMPL(Self, Base, FullName, +__VA_ARGS__)

// Makes the class known to TypeRegistry (enumeration, lookup by name) before anything touched it.
// Each library names its classes in its registration function (register_types.h), which every
// executable and test main calls before anything reads the registry; a second call does nothing.
template <class T>
void RegisterType() {
    // Without the class's definition (its header) this does not compile.
    (void)T::StaticType();
}

// ---------------------------------------------------------------------------------------------
// Enum member names, in declaration order.

struct EnumMember {
    long long value;
    std::string name;
};

class EnumInfo {
public:
    EnumInfo(std::string fullName, std::vector<EnumMember> members)
        : full_name_(std::move(fullName)), members_(std::move(members)) {}
    const std::string& FullName() const { return full_name_; }
    const std::vector<EnumMember>& Members() const { return members_; }
    // The member name of a value; the number as text when no member has it.
    std::string NameOf(long long value) const;
    // Throws std::invalid_argument naming the enum when the name is unknown.
    long long ValueOf(std::string_view name) const;
    bool TryValueOf(std::string_view name, long long& out) const;

private:
    std::string full_name_;
    std::vector<EnumMember> members_;
};

// Specialised by PLATFORM_ENUM.
template <class E>
struct EnumTraits;

template <class E>
const EnumInfo& EnumOf() {
    return EnumTraits<E>::Info();
}
template <class E>
std::string EnumName(E v) {
    return EnumOf<E>().NameOf(static_cast<long long>(v));
}
template <class E>
std::vector<std::string> EnumNames() {
    std::vector<std::string> out;
    for (auto& m : EnumOf<E>().Members()) out.push_back(m.name);
    return out;
}
template <class E>
E EnumParse(std::string_view name) {
    return static_cast<E>(EnumOf<E>().ValueOf(name));
}

// At namespace scope ::platform is required:
//   PLATFORM_ENUM(Ns::Color, "Ns.Color", {Ns::Color::Red, "Red"}, {Ns::Color::Blue, "Blue"})
#define PLATFORM_ENUM(E, FullName, ...)                                  \
    template <>                                                          \
    struct platform::EnumTraits<E> {                                     \
        static const ::platform::EnumInfo& Info() {                      \
            struct M {                                                   \
                E v;                                                     \
                const char* n;                                           \
            };                                                           \
            static const ::platform::EnumInfo info = [] {                \
                std::vector<::platform::EnumMember> ms;                  \
                for (const M& m : std::initializer_list<M>{__VA_ARGS__}) \
                    ms.push_back({static_cast<long long>(m.v), m.n});    \
                return ::platform::EnumInfo(FullName, std::move(ms));    \
            }();                                                         \
            return info;                                                 \
        }                                                                \
    };

}  // namespace platform
