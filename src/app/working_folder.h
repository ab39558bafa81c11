#pragma once
#include <optional>
#include <string>

// True when `folder` holds an entry named config.ini and a directory named data.
// A failed query counts as absent.
bool has_config_and_data(const std::string& folder);

// The first of the executable's folder and its 7 nearest ancestors that holds config.ini
// and data/, or nothing.
std::optional<std::string> find_working_folder_from(const std::string& executable_path);

// Keeps a qualifying current folder, else moves to the folder found from the executable
// ("Working directory: " line) or warns on standard error. Returns the working folder.
std::string locate_working_directory();
