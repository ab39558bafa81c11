#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kqp {

class Surface;
struct Rect;

// One entry of a menu bar. Texts use the Windows menu syntax: "&" marks the mnemonic letter
// ("&&", or an "&" before a blank or at the end, is a plain ampersand) and a tab separates
// the text from a shortcut hint, which is only shown; no shortcut is installed.
struct MenuItem {
    enum class Kind { Command, Check, Separator, Popup };
    Kind kind = Kind::Command;
    std::string text;
    int id = 0;                   // Command and Check
    std::vector<MenuItem> items;  // Popup

    static MenuItem command(std::string text, int id) { return {Kind::Command, std::move(text), id, {}}; }
    // An item that can show a check mark; the mark changes only through Window::set_checked.
    static MenuItem check(std::string text, int id) { return {Kind::Check, std::move(text), id, {}}; }
    static MenuItem separator() { return {Kind::Separator, {}, 0, {}}; }
    static MenuItem popup(std::string text, std::vector<MenuItem> items) {
        return {Kind::Popup, std::move(text), 0, std::move(items)};
    }
};

struct Size {
    int w = 0, h = 0;
};

// A top-level window with a menu bar above its client area. Menu commands and the close
// button only queue events (Event::Command with the item's id, Event::Close) addressed to
// this window; see events.h.
class Window {
public:
    // Null when no window can be made (no display); *error_code then receives a non-zero code.
    static std::unique_ptr<Window> create(int client_w, int client_h, const std::string& title,
                                          const std::vector<MenuItem>& menu_bar, int* error_code);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void set_title(const std::string& title);
    std::string title() const;
    // Size of the client area; 0 x 0 while minimised.
    Size client_size() const;
    // Asks for a client area of this size (the window manager has the last word).
    void set_client_size(int w, int h);
    bool has_menu() const;
    void set_checked(int id, bool on);
    bool is_checked(int id) const;
    // Asks for the client area to be drawn again.
    void invalidate();
    // Shows a top-down sw x sh image stretched into `picture` (client pixels; each pixel takes
    // the source pixel under its centre) with black around it, all in one step. The image is
    // copied, scaled once when the window next paints, and shown again by later repaints.
    void present_picture(const uint32_t* pixels, int sw, int sh, const Rect& picture);
    // The same without the copy: picture_image gives the window's own sw x sh image (rows of
    // sw pixels, top-down; null when it cannot be made) to fill, show_picture then shows it.
    // The window has two such images and hands them out in turn, so the one given holds an
    // earlier picture (or nothing): write every pixel. Without a picture_image call since the
    // last one, show_picture shows the last picture again.
    uint32_t* picture_image(int sw, int sh);
    void show_picture(const Rect& picture);
    // Shows the top-left of `panel` in `at` (client pixels) over the black around the picture
    // from the next paint on, until replaced; null shows none. The surface is painted as it is
    // at each paint (the window keeps it alive itself).
    void show_panel(const Surface* panel, const Rect& at);
    // Waits for the window's next displayed frame (at most 50 ms); false when none came.
    bool compositor_flush();
    // Refresh rate in Hz of the monitor that shows the window; 0 when unknown.
    double refresh_rate_hz() const;
    // Pointer position in client pixels; false when it cannot be learned.
    bool cursor_client_pos(int& x, int& y) const;
    // True while an open menu, a modal dialog or any other grab of ours holds the input.
    bool input_taken() const;

    struct Impl;

private:
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend struct WindowAccess;
};

}  // namespace kqp
