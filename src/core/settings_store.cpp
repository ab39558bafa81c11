/*
 * Resolves where config.ini lives and wraps IniFile loads and saves with an outcome for each read
 * and an error line for each failure. An update therefore never overwrites a settings file that
 * exists but could not be read.
 */
#include "core/settings_store.h"

#include <cerrno>
#include <sys/stat.h>

#include "core/console.h"
#include "core/ini_file.h"

SettingsStore SettingsStore::in_folder(const std::string& folder) {
    if (folder.empty()) return SettingsStore(kConfigFileName);
    // A trailing slash is not doubled: "cfg" and "cfg/" both give "cfg/config.ini".
    return SettingsStore(folder.back() == '/' ? folder + kConfigFileName : folder + "/" + kConfigFileName);
}

SettingsStore::Read SettingsStore::read(IniFile& ini) const {
    std::string reason;
    return read(ini, reason);
}

SettingsStore::Read SettingsStore::read(IniFile& ini, std::string& reason) const {
    if (ini.load(path_, reason)) return Read::loaded;
    struct stat st {};
    // After a failed load, only a path that does not exist (ENOENT or ENOTDIR) counts as missing.
    // Anything else, including a file that exists, is unreadable.
    if (::stat(path_.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return Read::missing;
    return Read::unreadable;
}

bool SettingsStore::read_for_update(IniFile& ini) const {
    std::string reason;
    if (read(ini, reason) != Read::unreadable) return true;
    kq::err_line("Settings not saved: cannot read config.ini (" + reason + ")");
    return false;
}

bool SettingsStore::write(const IniFile& ini) const {
    std::string reason;
    if (ini.save(path_, reason)) return true;
    kq::err_line("Settings not saved: cannot write " + path_ + " (" + reason + ")");
    return false;
}

bool SettingsStore::update(const std::function<void(IniFile&)>& edit) const {
    IniFile ini;
    if (!read_for_update(ini)) return false;
    // edit runs only after a successful read, and its result is written even when edit changed
    // nothing.
    edit(ini);
    return write(ini);
}
