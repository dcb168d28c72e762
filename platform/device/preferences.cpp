/*
 * Stores typed preferences in one JSON file and offers them through a process-wide facade. A
 * PreferenceStore reads its file on first use, taking a lock on the folder beforehand, and keeps
 * the values in memory; setters only mark it dirty. Save writes a temporary file, flushes it and
 * renames it over the old one. When the file cannot be trusted or the folder belongs to another
 * process, no_saving_ holds the reason and the store works in memory only. Preferences makes the
 * store on demand and hooks it into the running engine, which saves at frame ends and on
 * application events.
 */
#include "platform/device/preferences.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/identity/app_identity.h"
#include "platform/log/log.h"
#include "platform/log/quote.h"
#include "platform/loop/engine.h"

namespace platform {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Writes `text` to `path` and forces it to the disk before answering.
void WriteDurably(const fs::path& path, const std::string& text) {
    // Truncates whatever is at the path, so callers give it a temporary name and not the
    // preference file. A failure throws and may leave a partial file behind for the caller to
    // remove.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop moves on by what was taken; an
        // interrupted call is simply repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(err));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must be on the disk before the caller renames the file; otherwise a power cut could
    // leave the new name on incomplete contents.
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
    // Done as well as possible: the new file is already in place, so a folder that cannot be
    // opened does not fail the save.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A name next to `file` that nothing uses yet, for keeping a bad file aside.
fs::path AsideName(const fs::path& file) {
    // Takes the first free number, so with ".corrupt-1" present it gives ".corrupt-2". A check
    // that fails counts as free, which lets the loop end even when the folder cannot be inspected.
    for (int i = 1;; ++i) {
        fs::path p = file;
        p += ".corrupt-" + std::to_string(i);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

// Reads back exactly the spellings NonFiniteName writes; another spelling or case gives none.
std::optional<float> NonFinite(const std::string& name) {
    if (name == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (name == "Infinity") return std::numeric_limits<float>::infinity();
    if (name == "-Infinity") return -std::numeric_limits<float>::infinity();
    return std::nullopt;
}
// For non-finite values only: a finite one would be named as an infinity by its sign.
const char* NonFiniteName(float f) {
    return std::isnan(f) ? "NaN" : (f > 0 ? "Infinity" : "-Infinity");
}

// The whole file, or the reason it cannot be read.
std::optional<std::string> ReadWhole(const fs::path& path, std::string& problem) {
    // On failure the answer is empty and `problem` holds the system's text. An empty file is a
    // success with an empty string, which Parse then treats as corrupt.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// The top-level members of a JSON object as raw text, without judging them, so that one bad
// value cannot cost the others. False when the text is no object as a whole.
struct RawMember {
    std::string key, value;
};
// Follows only strings and bracket depth, and leaves the contents to json::parse, called for one
// member at a time. On false `out` may already hold some members, which the caller must not use.
bool SplitObject(const std::string& t, std::vector<RawMember>& out) {
    std::size_t i = 0;
    auto ws = [&] {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    };
    // Past a string starting at i (on its opening quote).
    auto string = [&] {
        // A backslash skips the character after it, so an escaped quote does not end the string.
        // On success i stands just past the closing quote.
        for (++i; i < t.size(); ++i) {
            if (t[i] == '\\')
                ++i;
            else if (t[i] == '"')
                return ++i, true;
        }
        return false;
    };
    ws();
    if (i >= t.size() || t[i] != '{') return false;
    ++i;
    ws();
    if (i < t.size() && t[i] == '}') {
        ++i;
        ws();
        return i == t.size();
    }
    for (;;) {
        ws();
        if (i >= t.size() || t[i] != '"') return false;
        std::size_t keyStart = i;
        if (!string()) return false;
        RawMember m;
        // The quotes and escapes stay in the key's text, so that it can be parsed as a JSON string
        // of its own.
        m.key = t.substr(keyStart, i - keyStart);
        ws();
        if (i >= t.size() || t[i] != ':') return false;
        std::size_t valueStart = ++i;
        int depth = 0;
        // A value ends at the first comma or closing bracket at depth 0. In
        // {"a":{"int":1,"x":2},"b":3} the comma after 1 is at depth 1 and belongs to a's value;
        // the one before "b" ends it.
        for (; i < t.size(); ++i) {
            char c = t[i];
            if (c == '"') {
                if (!string()) return false;
                // The scan left i past the closing quote and the loop is about to add one more, so
                // step back or a comma right after the string would be missed.
                --i;
            } else if (c == '{' || c == '[') {
                // Both bracket kinds share one count. A mismatched pair such as [1} passes here
                // and fails later in json::parse, costing that value alone.
                ++depth;
            } else if (c == '}' || c == ']') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        // The text ran out inside a value, as in a file cut short, so it is no whole object.
        if (i >= t.size()) return false;
        m.value = t.substr(valueStart, i - valueStart);
        out.push_back(std::move(m));
        if (t[i] == ']') return false;
        // Steps over the comma or the closing brace. After a comma another key must follow, so a
        // trailing comma makes the whole text fail.
        if (t[i++] == '}') break;
    }
    ws();
    return i == t.size();
}

// One stored entry: {"int": n}, {"float": x} (or "NaN", "Infinity", "-Infinity") or
// {"string": s}. Answers none for anything else, a number beyond its type included.
std::optional<PreferenceStore::Value> ReadEntry(const json& entry) {
    // Exactly one member is allowed, so an entry that names two types is refused instead of one
    // being picked.
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    auto it = entry.begin();
    if (it.key() == "int" && it->is_number_integer()) {
        // The parser keeps non-negative integers as unsigned, so each kind is checked in its own
        // type before narrowing. With a 32-bit int, 3000000000 is refused instead of wrapping to a
        // negative number.
        bool fits = it->is_number_unsigned() ? std::in_range<int>(it->get<std::uint64_t>())
                                             : std::in_range<int>(it->get<std::int64_t>());
        if (fits) return it->get<int>();
    } else if (it.key() == "float" && it->is_number()) {
        const double d = it->get<double>();
        // Clamped first because converting a double beyond float's range is undefined. The test
        // below still looks at the original: 1e39 is refused as too large, and 1e-60 because it
        // would turn into 0.
        const float f = static_cast<float>(
            std::clamp(d, -static_cast<double>(std::numeric_limits<float>::max()),
                       static_cast<double>(std::numeric_limits<float>::max())));
        if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() &&
            (d == 0 || f != 0))
            return f;
    } else if (it.key() == "float" && it->is_string()) {
        if (auto f = NonFinite(it->get<std::string>())) return *f;
    } else if (it.key() == "string" && it->is_string()) {
        return it->get<std::string>();
    }
    return std::nullopt;
}

// Checked when a value is set, because the JSON writer throws on invalid UTF-8 and one such string
// would make every later save fail.
void CheckUtf8(const std::string& what, const std::string& text) {
    std::size_t at = 0;
    if (!IsValidUtf8(text, &at))
        throw std::invalid_argument(what + " is not UTF-8 (byte " + std::to_string(at) +
                                    "); the preference file is text");
}

void CheckKey(const std::string& key) { CheckUtf8("Preference key " + Quoted(key), key); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// PreferenceStore

PreferenceStore::PreferenceStore(fs::path file) : file_(std::move(file)) {}
// Closing the descriptor gives up the folder lock. Unsaved changes are not written here; whoever
// drops a store saves it first.
PreferenceStore::~PreferenceStore() {
    if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Construction touches no file; the first read or change does, through here.
void PreferenceStore::EnsureLoaded() {
    if (!loaded_) Load();
}

// Ends in one of three ways: the lock is held, saving is off for this store with the reason in
// no_saving_, or saving goes on without a lock after a warning.
void PreferenceStore::LockFolder() {
    fs::path folder = file_.has_parent_path() ? file_.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A file of its own rather than the folder: opening a folder needs read permission on it,
    // which a folder the game can save into need not give, and the lock was then skipped.
    fs::path lockFile = file_;
    // The preference file itself could not carry the lock, since each save puts a new file in its
    // place and the lock would stay with the old one.
    lockFile += ".lock";
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // The first failure is the one reported, even when the read-only attempt fails for another
        // reason.
        const int err = errno;
        // Someone else's lock file, or a read-only folder: a lock needs no write access.
        fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            no_saving_ = "the data folder " + folder.string() + " cannot be locked (" +
                         lockFile.string() + ": " + std::strerror(err) + ")";
            Report(LogType::Warning,
                   "Preferences: " + no_saving_ + "; this run's changes will not be saved");
            return;
        }
    }
    // A replacement lock_ must answer like flock's errno: 0 for held, otherwise the error number.
    // The real call does not wait, so a second process learns at once that the folder is taken.
    const int err = lock_ ? lock_(fd) : [fd] {
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            if (errno != EINTR) return errno;
        return 0;
    }();
    // Someone else holds the lock. Saving would overwrite that process's values with this one's,
    // so it is turned off.
    if (err == EWOULDBLOCK) {
        ::close(fd);
        no_saving_ = "the data folder " + folder.string() + " is in use by another process";
        Report(LogType::Warning,
               "Preferences: " + no_saving_ + "; this run's changes will not be saved");
        return;
    }
    if (err != 0) {
        // Only a lock that is held means another game; without locks a lone game still saves
        // (each save replaces the file whole), and the player is told what is not guarded.
        ::close(fd);
        const bool unsupported = err == ENOLCK || err == EOPNOTSUPP || err == EINVAL;
        Report(LogType::Warning,
               "Preferences: the data folder " + folder.string() + " cannot be locked (" +
                   (unsupported ? "file locks are not supported there: " : "") +
                   std::strerror(err) +
                   "); saving without the lock, so another game started on this folder at the "
                   "same time could overwrite this one's saves");
        return;
    }
    // The descriptor stays open for the life of the store, since closing it would release the
    // lock. The clearing of old files below comes after the lock, because without it a temporary
    // file might belong to a process that is still saving.
    lock_fd_ = fd;
    // Temporary files are this process's own; any left over were cut short by a crash.
    const std::string prefix = file_.filename().string() + ".";
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Takes only names made of the prefix, at least one more character and ".tmp", so the lock
        // file and the copies kept aside stay.
        if (name.size() > prefix.size() + 4 && name.rfind(prefix, 0) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0) {
            std::error_code rm;
            fs::remove(it->path(), rm);
        }
    }
}

// Covers the file and what is put beside it with a dot: the lock, temporary files and corrupt
// copies.
bool PreferenceStore::UsesName(const std::string& fileName) {
    const std::string own = kFileName;
    return fileName == own || fileName.rfind(own + ".", 0) == 0;
}

void PreferenceStore::Report(LogType type, const std::string& text) {
    Log::Write(type, text);
    if (notice_) notice_(type, text);
}

// Marked loaded first, so a failed load is not tried again on each access; getters then answer
// their fallbacks. The lock comes before the read, so the values do not change between reading and
// owning the folder.
void PreferenceStore::Load() {
    loaded_ = true;
    values_.clear();
    LockFolder();
    std::error_code ec;
    const bool exists = fs::exists(file_, ec);
    // A missing file is a normal first run. Any other error leaves it unknown whether there is
    // data, so nothing may be written over it.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        no_saving_ =
            "the preference file " + file_.string() + " cannot be reached (" + ec.message() + ")";
        Report(LogType::Error,
               "Preferences: " + no_saving_ +
                   "; starting with defaults, and this run's changes will not be saved");
        return;
    }
    if (!exists) return;
    std::string problem;
    auto text = ReadWhole(file_, problem);
    if (!text) {
        // Unreadable is not corrupt: the player's data may be whole behind a passing fault.
        no_saving_ = "the preference file " + file_.string() + " cannot be read (" + problem + ")";
        Report(LogType::Error, "Preferences: " + no_saving_ +
                                   "; it is left as it is, the store starts with defaults, and "
                                   "this run's changes will not be saved");
        return;
    }
    Parse(*text);
}

// Damage is handled at two levels. Text that is no object as a whole is moved aside and nothing is
// loaded; otherwise bad members are dropped one by one and the rest is kept.
void PreferenceStore::Parse(const std::string& whole) {
    // Editors on some systems put a byte-order mark before UTF-8 text; it is no part of the JSON.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    const std::string text =
        whole.compare(0, kBom.size(), kBom) == 0 ? whole.substr(kBom.size()) : whole;
    std::vector<RawMember> members;
    std::error_code ec;
    if (!SplitObject(text, members)) {
        // Keep the bad file for whoever wants to look at it, and start with defaults.
        const std::string problem = text.empty() ? "it is empty" : "it is no JSON object";
        fs::path aside = AsideName(file_);
        // Moving it frees the path, so the next save does not overwrite the bad file. The store is
        // not marked dirty, and no new file appears until something changes.
        fs::rename(file_, aside, ec);
        if (ec)
            Report(LogType::Error, "Preference file " + file_.string() + " is corrupt (" + problem +
                                       ") and could not be moved aside (" + ec.message() +
                                       "); starting with defaults");
        else
            Report(LogType::Error, "Preference file " + file_.string() + " is corrupt (" + problem +
                                       "); kept as " + aside.string() + ", starting with defaults");
        return;
    }
    std::vector<std::string> dropped;
    for (auto& m : members) {
        std::string key;
        try {
            // Undoes the escapes, so the key matches what callers pass. A key that does not parse
            // is reported by its raw text.
            key = json::parse(m.key).get<std::string>();
        } catch (const json::exception&) {
            dropped.push_back(Printable(m.key));
            continue;
        }
        std::optional<Value> value;
        // A value that does not parse ends up empty, just like one of the wrong shape, and both
        // are dropped below.
        try {
            value = ReadEntry(json::parse(m.value));
        } catch (const json::exception&) {
        }
        // When a key occurs twice the later readable value wins; an unreadable repeat leaves the
        // earlier value in place.
        if (value)
            values_[key] = std::move(*value);
        else
            dropped.push_back(Quoted(key));
    }
    if (dropped.empty()) return;
    std::string names;
    // At most ten names are listed: twelve dropped values give ten names and "and 2 more".
    for (std::size_t i = 0; i < dropped.size() && i < 10; ++i)
        names += (names.empty() ? "" : ", ") + dropped[i];
    if (dropped.size() > 10) names += " and " + std::to_string(dropped.size() - 10) + " more";
    fs::path aside = AsideName(file_);
    // Copied and not moved, because the preference file stays in use and still holds the good
    // values until the next save.
    fs::copy_file(file_, aside, ec);
    Report(LogType::Warning,
           "Preference file " + file_.string() + ": dropped " + std::to_string(dropped.size()) +
               " value(s) that do not read well (" + names + "); the other values are kept" +
               (ec ? ", and the original could not be copied aside (" + ec.message() + ")"
                   : ", the original is kept as " + aside.string()));
    // Written again without them at the next save.
    if (no_saving_.empty()) dirty_ = true;
}

void PreferenceStore::Changed() { dirty_ = true; }

void PreferenceStore::SetInt(const std::string& key, int value) {
    // Checked before anything is loaded or changed, so a refused key leaves the store as it was.
    CheckKey(key);
    EnsureLoaded();
    // Replaces a value of any type under the key, so a float stored before becomes an int. Setting
    // an equal value still marks the store dirty.
    values_[key] = value;
    Changed();
}
void PreferenceStore::SetFloat(const std::string& key, float value) {
    CheckKey(key);
    EnsureLoaded();
    values_[key] = value;
    Changed();
}
void PreferenceStore::SetString(const std::string& key, const std::string& value) {
    CheckKey(key);
    // The message names the key but not the offending text.
    CheckUtf8("The value of preference " + Quoted(key), value);
    EnsureLoaded();
    values_[key] = value;
    Changed();
}

// The stored type must match: a key set with SetFloat answers the fallback here and is not
// converted. GetFloat and GetString work the same way.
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

// True for a value of any type, so a getter of another type can still answer its fallback for this
// key.
bool PreferenceStore::HasKey(const std::string& key) {
    EnsureLoaded();
    return values_.count(key) != 0;
}

void PreferenceStore::DeleteKey(const std::string& key) {
    EnsureLoaded();
    // Removing an absent key changes nothing and so causes no write.
    if (values_.erase(key)) Changed();
}

void PreferenceStore::DeleteAll() {
    EnsureLoaded();
    values_.clear();
    // Marks the store dirty even when it was empty.
    Changed();
}

// Answers true when nothing is waiting to be written, which includes a store never loaded. After a
// failure dirty_ stays set, so the next call tries again, while failure_reported_ keeps repeated
// attempts from reporting the same trouble each frame.
bool PreferenceStore::Save() {
    if (!dirty_) return true;
    if (!no_saving_.empty()) {
        save_problem_ = "not saved: " + no_saving_;
        if (!failure_reported_)
            Report(LogType::Error,
                   "Could not save preferences to " + file_.string() + ": " + no_saving_);
        failure_reported_ = true;
        return false;
    }
    json doc = json::object();
    // Writes the one-member form that ReadEntry accepts, so the type survives the round trip: an
    // int 3 becomes {"int": 3} and a float 3 stays a float.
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
    // A name of this process's own, so that no other writer can cut it short.
    static std::atomic<unsigned> serial{0};
    // Placed beside the real file so that the rename stays within one file system. Process 4321
    // adds ".4321-1.tmp" on its first save, an ending LockFolder recognises if a crash leaves the
    // file behind.
    fs::path tmp = file_;
    tmp += "." + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".tmp";
    try {
        // Not looked at: if the folder could not be made, creating the temporary file fails next
        // and gives the reason.
        std::error_code ec;
        if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
        WriteDurably(tmp, doc.dump(1, '\t'));
        // Runs between the flush and the rename. A standard exception thrown here counts as a
        // failed save and leaves the old file in place.
        if (before_rename_) before_rename_(tmp);
        // Replaces the old file in one step, so a reader finds either the old contents or the new,
        // never a mixture.
        fs::rename(tmp, file_);
        if (file_.has_parent_path()) SyncFolder(file_.parent_path());
    } catch (const std::exception& e) {
        std::error_code ec;
        fs::remove(tmp, ec);
        save_problem_ = e.what();
        if (!failure_reported_)
            Report(LogType::Error,
                   "Could not save preferences to " + file_.string() + ": " + e.what());
        failure_reported_ = true;
        return false;
    }
    // Reached only after the rename. Clearing failure_reported_ lets a later, separate failure be
    // reported again.
    dirty_ = false;
    failure_reported_ = false;
    save_problem_.clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Preferences

namespace {
struct Facade {
    std::optional<fs::path> folder;
    std::unique_ptr<PreferenceStore> store;
    // Not owned; it tells whether the hooks already sit in the current engine.
    Engine* attached = nullptr;
    HookId frameHook = 0;
    HookId appHook = 0;
    PreferenceStore::NoticeHandler notice;
};
Facade& F() {
    static Facade f;
    return f;
}

// The hooks are removed only while the attached engine is still the current one; otherwise it may
// be gone, and the pointer is dropped without being followed.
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
    // Called on each access to the store, so it must return quickly when already attached. An
    // engine that is quitting is not given new hooks.
    if (!e || e == f.attached || e->IsQuitting()) return;
    f.attached = e;
    // Looks the facade up at each call and holds no store pointer, so the hook keeps working after
    // SetDataFolder replaces the store.
    f.frameHook = e->AddHook(Phase::EndOfFrame, 200, [] {
        auto& s = F();
        if (s.store && s.store->Dirty()) s.store->Save();
    });
    f.appHook = e->AddAppEventHook([](AppEvent ev) {
        auto& s = F();
        // Saves on whatever event arrives, since the process may not get another frame; with
        // nothing changed this costs no write.
        if (s.store) s.store->Save();
        // The engine goes away after quitting; a later engine attaches afresh.
        if (ev == AppEvent::Quit) s.attached = nullptr;
    });
}
}  // namespace

// A folder set by code comes first, then XDG_DATA_HOME, then HOME, then the working directory; an
// empty variable counts as unset. With HOME "/home/u" and the folder name "game" the answer is
// "/home/u/.local/share/game".
fs::path Preferences::DataFolder() {
    auto& f = F();
    if (f.folder) return *f.folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / CurrentAppIdentity().dataFolderName;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / CurrentAppIdentity().dataFolderName;
    return fs::current_path() / (CurrentAppIdentity().dataFolderName + "-data");
}

PreferenceStore& Preferences::Store() {
    auto& f = F();
    if (!f.store) {
        f.store = std::make_unique<PreferenceStore>(DataFolder() / PreferenceStore::kFileName);
        // Set before the store's first access, so problems found while loading also reach the
        // handler.
        f.store->SetNoticeHandler(f.notice);
    }
    // Tried each time and not just at creation, because the store may be made before an engine
    // runs or outlive one.
    Attach();
    return *f.store;
}

// Pending changes go to the old folder first, and dropping the store releases its lock. References
// obtained from Store() end here; the next access opens a store in the new folder.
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
    // Also takes the hooks out of the engine; the next access to the store puts them back.
    Detach();
}

void Preferences::SetNoticeHandler(PreferenceStore::NoticeHandler handler) {
    auto& f = F();
    // Remembered in the facade as well, so stores made later for another folder get the same
    // handler.
    f.notice = std::move(handler);
    if (f.store) f.store->SetNoticeHandler(f.notice);
}

// Like the calls below, goes through Store(), so a first use may create the store, load the file
// and attach to the engine.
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
// Drops the store's answer, so callers learn of a failed save only from the log or the notice
// handler.
void Preferences::Save() { Store().Save(); }

}  // namespace platform
