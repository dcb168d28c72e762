#pragma once
// The player's persistent key-value store: ints, floats and strings by key, kept as one JSON file
// in the user's data folder. Writes go to memory at once; the file follows at the end of any frame
// in which something changed, on pause, on quit, and on Save(). Every save writes a temporary file
// of its own and renames it over the old one, so an interrupted save leaves the previous file
// whole.
//
// Damage costs as little as it can: a value that does not read well (wrong type, missing tag, a
// number beyond its type, a byte that is no UTF-8) is dropped with a warning naming its key, the
// others are kept, and the original file is copied aside ("prefs.json.corrupt-N"); only a file
// that does not parse as a whole is moved aside and the store starts empty. A file that exists
// but cannot be read is left alone: the store runs on defaults and does not save in that run.
// A leading UTF-8 byte-order mark is read past; none is written.
// One process at a time saves into a data folder (an advisory lock on "prefs.json.lock" beside
// the file); another one reads the file but does not save. Where the file system has no locks,
// the store saves without one and says so.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "platform/log/log.h"

namespace platform {

class Engine;

// One store over one file. The static `Preferences` facade below is what game code uses; tests
// make their own stores to simulate restarts.
class PreferenceStore {
public:
    using Value = std::variant<int, float, std::string>;

    explicit PreferenceStore(std::filesystem::path file);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    const std::filesystem::path& File() const { return file_; }

    // Keys and string values must be UTF-8 (the file is JSON): anything else throws
    // std::invalid_argument and keeps the old value.
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // The stored value, or `fallback` when the key is absent or holds another type.
    int GetInt(const std::string& key, int fallback = 0);
    float GetFloat(const std::string& key, float fallback = 0.0f);
    std::string GetString(const std::string& key, const std::string& fallback = "");
    // Whatever the value's type.
    bool HasKey(const std::string& key);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the file now when anything changed since the last save. Answers false (and logs
    // once per run of failures) when the file could not be written; the changes stay pending.
    bool Save();
    bool Dirty() const { return dirty_; }
    // Why the last save failed, or why this run does not save (the file could not be read, or
    // another process holds the data folder); empty while saving works.
    const std::string& SaveProblem() const { return save_problem_; }

    // Told of everything the store logs about its file and folder (a dropped value, a corrupt or
    // unreadable file, a folder it cannot lock, a failed save), as it logs it: a program whose
    // engine log is switched off still shows the player what happened to their data.
    using NoticeHandler = std::function<void(LogType type, const std::string& text)>;
    void SetNoticeHandler(NoticeHandler handler) { notice_ = std::move(handler); }

    // Test seam: called with the temporary file's path after it was written and before the
    // rename; throwing from it simulates a crash or a full disk in the middle of a save.
    void SetBeforeRenameHookForTest(std::function<void(const std::filesystem::path&)> hook) {
        before_rename_ = std::move(hook);
    }
    // Test seam: takes the folder's lock on the open lock file; answers 0 or the errno of the
    // failure. Set before first use; the default is a non-blocking exclusive flock.
    using LockFunction = std::function<int(int fd)>;
    void SetLockFunctionForTest(LockFunction lock) { lock_ = std::move(lock); }

    static constexpr const char* kFileName = "prefs.json";
    // Whether a store in the same folder may use a file of this name: its file, its lock, its
    // temporary files and the copies it keeps aside all start with "prefs.json".
    static bool UsesName(const std::string& fileName);

private:
    void EnsureLoaded();
    void Load();
    void Parse(const std::string& text);
    void LockFolder();
    void Changed();
    void Report(LogType type, const std::string& text);

    std::filesystem::path file_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool failure_reported_ = false;
    // Set when this run must not write the file; the reason.
    std::string no_saving_;
    std::string save_problem_;
    int lock_fd_ = -1;
    std::map<std::string, Value> values_;
    std::function<void(const std::filesystem::path&)> before_rename_;
    NoticeHandler notice_;
    LockFunction lock_;
};

// The process's store, in the data folder's "prefs.json". It attaches itself to the running engine
// on first use, so that it flushes at the end of a frame that changed it (hook EndOfFrame 200),
// on pause and on quit.
class Preferences {
public:
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int fallback = 0);
    static float GetFloat(const std::string& key, float fallback = 0.0f);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    // The user's data folder: $XDG_DATA_HOME/quillet, else ~/.local/share/quillet, unless set.
    static std::filesystem::path DataFolder();
    // Switches the folder (the runner's --data flag, the test harness). Pending changes are saved
    // to the old folder first; the new folder's file is read on next use, as a fresh start would.
    static void SetDataFolder(const std::filesystem::path& folder);
    // Forgets the override and the loaded state (back to the default folder).
    static void ResetDataFolder();
    // Given to the process's store, now and after every switch of folder.
    static void SetNoticeHandler(PreferenceStore::NoticeHandler handler);

    static PreferenceStore& Store();
};

}  // namespace platform
