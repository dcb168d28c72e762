/*
 * Answers type questions by following base pointers from a class to its root, and keeps a
 * process-wide registry that lists the same TypeInfo objects in registration order, by dotted name
 * and by C++ type. The registry holds bare pointers, so a TypeInfo has to outlive every later
 * lookup. Enum names and values are matched by scanning the member list in declaration order.
 */
#include "platform/types/type_info.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/object/object.h"

namespace platform {

namespace detail {
std::string ShortNameOf(const std::string& fullName) {
    auto pos = fullName.rfind('.');
    return pos == std::string::npos ? fullName : fullName.substr(pos + 1);
}
}  // namespace detail

// short_name_ is cut from full_name_, which works because full_name_ is declared, and so
// initialised, first.
TypeInfo::TypeInfo(std::string fullName, const TypeInfo* base, std::type_index cppType,
                   bool isAbstract)
    : full_name_(std::move(fullName)),
      short_name_(detail::ShortNameOf(full_name_)),
      base_(base),
      cpp_type_(cppType),
      abstract_(isAbstract) {}

// Types are compared by address, so a class needs exactly one TypeInfo.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

std::unique_ptr<Object> TypeInfo::Create() const {
    if (abstract_)
        throw std::logic_error("Cannot create an instance of abstract class " + full_name_);
    if (!factory_) throw std::logic_error("Class " + full_name_ + " has no default constructor");
    return factory_();
}

TypeInfo& TypeInfo::AddMethod(std::string name, Method m) {
    methods_.emplace_back(std::move(name), std::move(m));
    return *this;
}

// A class's own methods hide base methods of the same name. The result points into methods_, so a
// later AddMethod on that class can invalidate it.
const TypeInfo::Method* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        for (auto& [n, m] : t->methods_)
            if (n == name) return &m;
    return nullptr;
}

namespace {
struct Registry {
    std::vector<const TypeInfo*> all;
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::type_index, const TypeInfo*> byCpp;
};
// Built on first use, so registrations run by static initialisers in other source files find it
// ready.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

void TypeRegistry::Add(const TypeInfo& t) {
    auto& r = Reg();
    // Checked before anything is stored, so adding a C++ type twice leaves no duplicate in All().
    if (r.byCpp.count(t.CppType())) return;
    r.all.push_back(&t);
    // emplace keeps the first entry when two types share a dotted name.
    r.byName.emplace(t.FullName(), &t);
    r.byCpp.emplace(t.CppType(), &t);
}

const std::vector<const TypeInfo*>& TypeRegistry::All() { return Reg().all; }

const TypeInfo* TypeRegistry::Find(std::string_view fullName) {
    auto& r = Reg();
    auto it = r.byName.find(fullName);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index cppType) {
    auto& r = Reg();
    auto it = r.byCpp.find(cppType);
    return it == r.byCpp.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::ConcreteSubclassesOf(const TypeInfo& base) {
    std::vector<const TypeInfo*> out;
    for (auto* t : Reg().all)
        if (!t->IsAbstract() && t->IsA(base)) out.push_back(t);
    return out;
}

// When members share a value, the first declared one gives the name.
std::string EnumInfo::NameOf(long long value) const {
    for (auto& m : members_)
        if (m.value == value) return m.name;
    return std::to_string(value);
}

// Leaves `out` untouched when the name is unknown.
bool EnumInfo::TryValueOf(std::string_view name, long long& out) const {
    for (auto& m : members_)
        if (m.name == name) {
            out = m.value;
            return true;
        }
    return false;
}

long long EnumInfo::ValueOf(std::string_view name) const {
    long long v = 0;
    if (!TryValueOf(name, v))
        throw std::invalid_argument("'" + std::string(name) + "' is not a member of enum " +
                                    full_name_);
    return v;
}

}  // namespace platform
