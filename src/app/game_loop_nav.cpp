// The game loop's map navigation: the navigator with the ROM's symbol table, its steering keys,
// and the cursor-move tracker of normal frames.
#include "app/game_loop.h"

#include "app/emulator_session.h"
#include "shell/win32_window.h"

void GameLoop::build_navigator() {
    nav_ = std::make_unique<MapNavigator>(&session_->probe());
    nav_->load_symbol_table(rom_id_);
}

void GameLoop::steer_map_cursor() {
    nav_->map_cursor_active = pass_.map_view;
    pass_.keys = static_cast<GbaKeys>(pass_.keys | nav_->update(window_->input));
}

void GameLoop::track_cursor_moves() {
    cursor_moves_.update(pass_.keys, read_cursor_tile(session_->probe(), nav_->table.cursor));
}
