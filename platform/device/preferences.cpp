#include "platform/device/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/loop/engine.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes `text` to `path` and forces it to the disk before answering.
void WriteDurably(const fs::path& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(err));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        throw std::runtime_error("cannot flush " + path.string() + ": " + std::strerror(err));
    }
    ::close(fd);
}

// So that the rename itself survives a power cut.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A name next to `file` that nothing uses yet, for keeping a bad file aside.
fs::path AsideName(const fs::path& file) {
    for (int i = 1;; ++i) {
        fs::path p = file;
        p += ".corrupt-" + std::to_string(i);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

std::optional<float> NonFinite(const std::string& name) {
    if (name == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (name == "Infinity") return std::numeric_limits<float>::infinity();
    if (name == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}
const char* NonFiniteName(float f) {
    return std::isnan(f) ? "NaN" : (f > 0 ? "Infinity" : "-Infinity");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PreferenceStore

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) {}
PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::EnsureLoaded() {
    if (!loaded_) Load();
}

void PreferenceStore::Load() {
    loaded_ = true;
    values_.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return;
    std::string problem;
    try {
        std::ifstream in(file_, std::ios::binary);
        if (!in) throw std::runtime_error("cannot be read");
        std::stringstream buf;
        buf << in.rdbuf();
        json doc = json::parse(buf.str());
        if (!doc.is_object()) throw std::runtime_error("the top level is not an object");
        std::map<std::string, Value> read;
        for (auto& [key, entry] : doc.items()) {
            if (!entry.is_object() || entry.size() != 1)
                throw std::runtime_error("key \"" + key + "\" is not a one-member object");
            auto it = entry.begin();
            if (it.key() == "int" && it->is_number_integer())
                read[key] = it->get<int>();
            else if (it.key() == "float" && it->is_number())
                read[key] = it->get<float>();
            else if (it.key() == "float" && it->is_string() && NonFinite(it->get<std::string>()))
                read[key] = *NonFinite(it->get<std::string>());
            else if (it.key() == "string" && it->is_string())
                read[key] = it->get<std::string>();
            else
                throw std::runtime_error("key \"" + key + "\" has no int, float or string value");
        }
        values_ = std::move(read);
        return;
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // Keep the bad file for whoever wants to look at it, and start with defaults.
    fs::path aside = AsideName(file_);
    fs::rename(file_, aside, ec);
    if (ec)
        Log::Error("Preference file " + file_.string() + " is corrupt (" + problem +
                   ") and could not be moved aside (" + ec.message() + "); starting with defaults");
    else
        Log::Error("Preference file " + file_.string() + " is corrupt (" + problem + "); kept as " +
                   aside.string() + ", starting with defaults");
}

void PreferenceStore::Changed() { dirty_ = true; }

void PreferenceStore::SetInt(const std::string& key, int value) {
    EnsureLoaded();
    values_[key] = value;
    Changed();
}
void PreferenceStore::SetFloat(const std::string& key, float value) {
    EnsureLoaded();
    values_[key] = value;
    Changed();
}
void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    EnsureLoaded();
    values_[key] = value;
    Changed();
}

int PreferenceStore::GetInt(const std::string& key, int fallback) {
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return fallback;
}
float PreferenceStore::GetFloat(const std::string& key, float fallback) {
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return fallback;
}
std::string PreferenceStore::GetString(const std::string& key, const std::string& fallback) {
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

bool PreferenceStore::HasKey(const std::string& key) {
    EnsureLoaded();
    return values_.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    EnsureLoaded();
    if (values_.erase(key)) Changed();
}

void PreferenceStore::DeleteAll() {
    EnsureLoaded();
    values_.clear();
    Changed();
}

bool PreferenceStore::Save() {
    if (!dirty_) return true;
    json doc = json::object();
    for (auto& [key, v] : values_) {
        if (auto* i = std::get_if<int>(&v))
            doc[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&v))
            // JSON has no NaN or infinities; written as numbers they would come back as null and
            // cost the whole file.
            doc[key] = std::isfinite(*f) ? json{{"float", *f}} : json{{"float", NonFiniteName(*f)}};
        else
            doc[key] = {{"string", std::get<std::string>(v)}};
    }
    fs::path tmp = file_;
    tmp += ".tmp";
    try {
        std::error_code ec;
        if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
        WriteDurably(tmp, doc.dump(1, '\t'));
        if (before_rename_) before_rename_(tmp);
        fs::rename(tmp, file_);
        if (file_.has_parent_path()) SyncFolder(file_.parent_path());
    } catch (const std::exception& e) {
        std::error_code ec;
        fs::remove(tmp, ec);
        if (!failure_reported_)
            Log::Error("Could not save preferences to " + file_.string() + ": " + e.what());
        failure_reported_ = true;
        return false;
    }
    dirty_ = false;
    failure_reported_ = false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preferences

namespace {
struct Facade {
    std::optional<fs::path> folder;
    std::unique_ptr<PreferenceStore> store;
    Engine* attached = nullptr;
    HookId frameHook = 0;
    HookId appHook = 0;
};
Facade& F() {
    static Facade f;
    return f;
}

void Detach() {
    auto& f = F();
    if (f.attached && Engine::Current() == f.attached) {
        f.attached->RemoveHook(f.frameHook);
        f.attached->RemoveAppEventHook(f.appHook);
    }
    f.attached = nullptr;
}

// Hooks the store into the running engine, once per engine.
void Attach() {
    auto& f = F();
    Engine* e = Engine::Current();
    if (!e || e == f.attached || e->IsQuitting()) return;
    f.attached = e;
    f.frameHook = e->AddHook(Phase::EndOfFrame, 200, [] {
        auto& s = F();
        if (s.store && s.store->Dirty()) s.store->Save();
    });
    f.appHook = e->AddAppEventHook([](AppEvent ev) {
        auto& s = F();
        if (s.store) s.store->Save();
        // The engine goes away after quitting; a later engine attaches afresh.
        if (ev == AppEvent::Quit) s.attached = nullptr;
    });
}
}  // namespace

fs::path Preferences::DataFolder() {
    auto& f = F();
    if (f.folder) return *f.folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "quillet";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "quillet";
    return fs::current_path() / "quillet-data";
}

PreferenceStore& Preferences::Store() {
    auto& f = F();
    if (!f.store)
        f.store = std::make_unique<PreferenceStore>(DataFolder() / PreferenceStore::kFileName);
    Attach();
    return *f.store;
}

void Preferences::SetDataFolder(const fs::path& folder) {
    auto& f = F();
    if (f.store) f.store->Save();
    f.store.reset();
    f.folder = folder;
}

void Preferences::ResetDataFolder() {
    auto& f = F();
    if (f.store) f.store->Save();
    f.store.reset();
    f.folder.reset();
    Detach();
}

void Preferences::SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
void Preferences::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
void Preferences::SetString(const std::string& key, const std::string& value) {
    Store().SetString(key, value);
}
int Preferences::GetInt(const std::string& key, int fallback) {
    return Store().GetInt(key, fallback);
}
float Preferences::GetFloat(const std::string& key, float fallback) {
    return Store().GetFloat(key, fallback);
}
std::string Preferences::GetString(const std::string& key, const std::string& fallback) {
    return Store().GetString(key, fallback);
}
bool Preferences::HasKey(const std::string& key) { return Store().HasKey(key); }
void Preferences::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
void Preferences::DeleteAll() { Store().DeleteAll(); }
void Preferences::Save() { Store().Save(); }

}  // namespace platform
