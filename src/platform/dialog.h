#pragma once
#include <memory>
#include <string>

// A small top-level window with child controls at fixed client positions, modal over its
// owner: while it exists the owner takes no pointer or keyboard input and its close box is
// ignored. Button clicks and the close box only queue events (Event::Command with the
// control's id, Event::Close) addressed to the dialog; see events.h.
namespace kqp {

class Window;

class Dialog {
public:
    enum class Control { Label, LabelCentered, PushButton, DefaultButton, CheckBox, DropList };

    // Null when no dialog can be made (no display).
    static std::unique_ptr<Dialog> create(Window& owner, const std::string& title, int client_w, int client_h);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Adds a control at client position (x, y) of size w x h and returns its handle. A push
    // button with a non-zero command id queues Command events when clicked. Buttons never take
    // the keyboard focus, so keys never press them.
    int add(Control kind, const std::string& text, int x, int y, int w, int h, int command_id);
    void set_text(int ctl, const std::string& text);
    std::string text(int ctl) const;
    void list_add(int ctl, const std::string& item);
    void list_select(int ctl, int index);
    int list_selected(int ctl) const;  // -1 when nothing is selected
    void set_check(int ctl, bool on);
    bool checked(int ctl) const;
    // Every key press on the dialog queues Event::KeyDown with its virtual-key code (Alt and F10
    // included). While capturing, the key goes nowhere else; otherwise the focused control
    // also gets it.
    void capture_keys(bool on);
    bool alive() const;
    // Closes the window; later calls on its controls do nothing.
    void destroy();

    struct Impl;

private:
    explicit Dialog(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend struct DialogAccess;
};

// Gives the keyboard focus back to a window and raises it (after a dialog over it closed).
void bring_to_front(Window& window);

}  // namespace kqp
