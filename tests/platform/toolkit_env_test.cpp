/*
 * Tests keep_toolkit_off_gl: GDK_GL must become "disable" only when it was unset and GDK_DEBUG
 * does not name one of the GL-related values listed, or "all". An empty GDK_GL still counts as
 * set. Each case writes both variables, calls the function, reads them back and checks that
 * GDK_DEBUG stays as written. The caller's values are saved first and restored at the end.
 */
#include "platform/toolkit_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

void put(const char* name, const std::optional<std::string>& value) {
    // The last argument, 1, overwrites an existing value, and nullopt removes the variable, so
    // "unset" and "set but empty" stay distinct.
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
}

struct GlCase {
    std::optional<std::string> gl, debug;
    std::optional<std::string> expected_gl;
};

TEST(ToolkitEnv, GlIsSwitchedOffUnlessTheUserChoseAGlSetting) {
    const auto saved_gl = env("GDK_GL"), saved_debug = env("GDK_DEBUG");
    const GlCase cases[] = {
        {std::nullopt, std::nullopt, "disable"},
        {std::nullopt, "nograbs:events", "disable"},
        {"", std::nullopt, ""},                 // set but empty still counts as the user's choice
        {"always", std::nullopt, "always"},
        {"gles", "gl-disable", "gles"},
        {std::nullopt, "gl-software", std::nullopt},
        {std::nullopt, "events,gl-legacy", std::nullopt},
        {std::nullopt, "all", std::nullopt},
    };
    for (const GlCase& c : cases) {
        put("GDK_GL", c.gl);
        put("GDK_DEBUG", c.debug);
        kqp::keep_toolkit_off_gl();
        EXPECT_EQ(env("GDK_GL"), c.expected_gl) << c.gl.value_or("(unset)") << " / " << c.debug.value_or("(unset)");
        EXPECT_EQ(env("GDK_DEBUG"), c.debug);
    }
    put("GDK_GL", saved_gl);
    put("GDK_DEBUG", saved_debug);
}

}  // namespace
