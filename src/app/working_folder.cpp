/*
 * Finds the folder holding config.ini and data/ and makes it the current folder. It tries the
 * current folder first, then the executable's folder and its ancestors.
 */
#include "app/working_folder.h"

#include "core/console.h"
#include "core/settings_store.h"
#include "platform/process.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

bool has_config_and_data(const std::string& folder) {
    std::error_code ec;
    const fs::path base(folder);
    // Errors land in ec instead of throwing, and they count as absent.
    const bool config = fs::exists(base / kConfigFileName, ec);
    if (ec || !config) return false;
    const bool data = fs::is_directory(base / "data", ec);
    return !ec && data;
}

std::optional<std::string> find_working_folder_from(const std::string& executable_path) {
    if (executable_path.empty()) return std::nullopt;
    fs::path folder = fs::path(executable_path).parent_path();
    // For example, /opt/k/bin/k tries /opt/k/bin, /opt/k, /opt and /, then stops because the
    // parent of / equals itself.
    for (int tried = 0; tried < 8; ++tried) {
        if (folder.empty()) break;
        if (has_config_and_data(folder.string())) return folder.string();
        const fs::path parent = folder.parent_path();
        if (parent == folder) break;
        folder = parent;
    }
    return std::nullopt;
}

namespace {

std::string current_folder() {
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    // A current folder that cannot be read is reported as ".".
    return ec ? std::string(".") : here.string();
}

}  // namespace

std::string locate_working_directory() {
    if (has_config_and_data(".")) return current_folder();
    const std::string exe = kqp::executable_path();
    if (exe.empty()) return current_folder();
    if (const auto folder = find_working_folder_from(exe)) {
        // A failed chdir prints nothing and leaves the process where it was; that folder's path is
        // returned.
        if (::chdir(folder->c_str()) == 0) kq::out_line("Working directory: " + *folder);
        return current_folder();
    }
    kq::err_line("Warning: could not locate config.ini and data/ from the executable location; relative paths "
                 "may not resolve.");
    return current_folder();
}
