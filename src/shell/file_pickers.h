#pragma once
#include <string>

namespace kqp { class Window; }

// Modal file pickers. Each returns the chosen path, or "" when cancelled or failed.
// The owner may be null. The open pickers return only an existing regular file (the dialog
// stays open on any other name); none of them opens the file.
std::string pick_rom_file(const kqp::Window* owner);
std::string pick_state_load_file(const kqp::Window* owner);
std::string pick_state_save_file(const kqp::Window* owner);
std::string pick_replay_file(const kqp::Window* owner);
std::string pick_ips_file(const kqp::Window* owner);
