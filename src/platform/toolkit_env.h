#pragma once

namespace kqp {

// Keeps the toolkit from loading its OpenGL stack, which nothing here draws with: sets
// GDK_GL=disable unless the user has set GDK_GL (to anything) or named a GL flag in
// GDK_DEBUG. Call before the toolkit starts.
void keep_toolkit_off_gl();

}  // namespace kqp
