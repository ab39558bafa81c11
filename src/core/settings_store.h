#pragma once
#include <functional>
#include <string>

class IniFile;

// The name of the program's settings file inside the working folder.
inline constexpr const char* kConfigFileName = "config.ini";

// The one owner of config.ini: every read and write of the settings file goes through a
// store given the file's path, so no code depends on the current folder.
class SettingsStore {
public:
    enum class Read { loaded, missing, unreadable };

    explicit SettingsStore(std::string path) : path_(std::move(path)) {}
    // config.ini inside `folder`.
    static SettingsStore in_folder(const std::string& folder);

    const std::string& path() const { return path_; }

    // Reads the file into `ini`. A file that exists but cannot be read (not a regular file,
    // too large, no permission) is `unreadable`, with `reason` saying why; `ini` is then left as it was.
    Read read(IniFile& ini) const;
    Read read(IniFile& ini, std::string& reason) const;
    // Reads the file for an update: true when it was read or does not exist yet (start from
    // empty); false, with "Settings not saved: cannot read config.ini (<reason>)" on standard
    // error, when it exists but cannot be read, so that rewriting it would lose its keys.
    bool read_for_update(IniFile& ini) const;
    // Replaces the file atomically with `ini`; false (file untouched) when that failed, with
    // "Settings not saved: cannot write <path> (<reason>)" on standard error.
    bool write(const IniFile& ini) const;
    // read_for_update, `edit`, write. False when the file was left alone.
    bool update(const std::function<void(IniFile&)>& edit) const;

private:
    std::string path_;
};
