/*
 * Builds the menu bar from the window's action table. Each action with a popup name is appended to
 * that popup, or to a named submenu inside it, as a check item or a plain command, with an
 * optional separator before it. A popup is reused only when it is the last one added, so actions
 * with the same popup must be adjacent in the table. Table order File, File, Display, File gives
 * two separate "File" popups.
 */
#include "shell/main_menu.h"

#include "shell/window_actions.h"

using kqp::MenuItem;

namespace {

// The popup of `items` named `text`, made when it is not the last one yet.
std::vector<MenuItem>& popup_items(std::vector<MenuItem>& items, const char* text) {
    if (items.empty() || items.back().kind != MenuItem::Kind::Popup || items.back().text != text)
        items.push_back(MenuItem::popup(text, {}));
    return items.back().items;
}

}  // namespace

std::vector<MenuItem> build_main_menu() {
    std::vector<MenuItem> bar;
    for (const WindowAction& action : window_actions()) {
        if (action.popup == nullptr) continue;
        std::vector<MenuItem>* items = &popup_items(bar, action.popup);
        // The submenu is looked up in the same way inside the popup, so items that share a submenu
        // must be adjacent as well.
        if (action.submenu != nullptr) items = &popup_items(*items, action.submenu);
        if (action.separator_before) items->push_back(MenuItem::separator());
        const std::string text = action.menu_text();
        items->push_back(action.check ? MenuItem::check(text, action.id) : MenuItem::command(text, action.id));
    }
    return bar;
}
