/*
 * Entry point: calls kqp::keep_toolkit_off_gl before run_main, and run_main's result becomes the
 * exit code.
 */
#include "app/startup.h"
#include "platform/toolkit_env.h"

int main(int argc, char** argv) {
    kqp::keep_toolkit_off_gl();
    return run_main(argc, argv);
}
