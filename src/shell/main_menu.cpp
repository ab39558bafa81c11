#include "shell/main_menu.h"

#include <string>

using kqp::MenuItem;

std::vector<MenuItem> build_main_menu() {
    std::vector<MenuItem> save_slots, load_slots;
    for (int slot = 1; slot <= 5; ++slot) {
        const std::string n = std::to_string(slot);
        save_slots.push_back(MenuItem::command("Save Slot &" + n + "\tCtrl+F" + n, menu_id::kSaveSlot1 + slot - 1));
        load_slots.push_back(MenuItem::command("Load Slot &" + n + "\tShift+F" + n, menu_id::kLoadSlot1 + slot - 1));
    }

    std::vector<MenuItem> file = {
        MenuItem::command("&Open GBA ROM...\tCtrl+O", menu_id::kOpenRom),
        MenuItem::separator(),
        MenuItem::command("Quick &Save State\tF5", menu_id::kQuickSave),
        MenuItem::command("Quick &Load State\tF9", menu_id::kQuickLoad),
        MenuItem::popup("&Save State Slot", std::move(save_slots)),
        MenuItem::popup("&Load State Slot", std::move(load_slots)),
        MenuItem::command("Save State &As...", menu_id::kSaveStateAs),
        MenuItem::command("Load State &From...", menu_id::kLoadStateFrom),
        MenuItem::separator(),
        MenuItem::command("&Undo Last Order\tCtrl+Z", menu_id::kUndo),
        MenuItem::command("&Rewind / Time Travel\tBackspace", menu_id::kRewind),
        MenuItem::check("&Fast-Forward (toggle)\tTab", menu_id::kFastForward),
        MenuItem::separator(),
        MenuItem::check("&Record Replay\tF6", menu_id::kRecordReplay),
        MenuItem::command("&Play Replay...", menu_id::kPlayReplay),
        MenuItem::command("Apply &IPS Patch...", menu_id::kApplyIps),
        MenuItem::separator(),
        MenuItem::command("E&xit", menu_id::kExit),
    };

    std::vector<MenuItem> display = {
        MenuItem::popup("&Aspect Ratio",
                        {
                            MenuItem::check("&3:2 Window Mode (960x640)", menu_id::kAspect0),
                            MenuItem::check("&4:3 Window Mode (960x720)", menu_id::kAspect0 + 1),
                            MenuItem::check("1&6:9 Window Mode (1152x648)", menu_id::kAspect0 + 2),
                            MenuItem::check("&21:9 Window Mode (1260x540)", menu_id::kAspect0 + 3),
                            MenuItem::check("21:10 Window Mode (1134x540)", menu_id::kAspect0 + 4),
                            MenuItem::separator(),
                            MenuItem::check("&Stretch to Window", menu_id::kAspect0 + 5),
                        }),
        MenuItem::popup("&Internal Resolution",
                        {
                            MenuItem::check("&Native (240x160)", menu_id::kResolution0),
                            MenuItem::check("&720p (1280x720)", menu_id::kResolution0 + 1),
                            MenuItem::check("1&080p (1920x1080)", menu_id::kResolution0 + 2),
                            MenuItem::check("&4K (3840x2160)", menu_id::kResolution0 + 3),
                        }),
        MenuItem::popup("&Video Filter",
                        {
                            MenuItem::check("&Nearest Neighbor (Crisp Pixels)", menu_id::kFilter0),
                            MenuItem::check("&Bilinear Smooth (Anti-Aliased)", menu_id::kFilter0 + 1),
                            MenuItem::check("&Scale2x HD Filter", menu_id::kFilter0 + 2),
                        }),
    };

    std::vector<MenuItem> settings = {
        MenuItem::command("Select &GBA ROM Path...", menu_id::kSelectRomPath),
        MenuItem::command("&Configure Controls & Gamepad...", menu_id::kConfigureControls),
        MenuItem::separator(),
        MenuItem::check("Show &Tactical Intel HUD Overlay\tF2", menu_id::kShowHud),
        MenuItem::check("Show Tactical &Sidebar (widescreen)\tF4", menu_id::kShowSidebar),
        MenuItem::check("Show &Input Display + Frame Counter\tF8", menu_id::kInputDisplay),
        MenuItem::check("HD &Text Replacement (needs pack)", menu_id::kHdText),
        MenuItem::check("Enable &Cheats ([Cheats] in config.ini)", menu_id::kCheats),
    };

    std::vector<MenuItem> help = {
        MenuItem::command("&Controls Info...", menu_id::kControlsInfo),
        MenuItem::command("&About Kestrune...", menu_id::kAbout),
    };

    return {
        MenuItem::popup("&File", std::move(file)),
        MenuItem::popup("&Display", std::move(display)),
        MenuItem::popup("&Settings", std::move(settings)),
        MenuItem::popup("&Help", std::move(help)),
    };
}
