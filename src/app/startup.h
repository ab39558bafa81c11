#pragma once

// The whole program: start-up, one mode (trace or game), exit. Returns the exit code.
int run_main(int argc, char** argv);
