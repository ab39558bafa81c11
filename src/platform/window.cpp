#include "platform/gtk_internal.h"

namespace kqp {

// No windows exist yet: dialogs and message boxes have no owner.
GtkWindow* toplevel_of(const Window*) { return nullptr; }

}  // namespace kqp
