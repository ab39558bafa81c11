// A working folder for runs on the demo cartridge.
#pragma once
#include <filesystem>
#include <string>

#include "test_support.h"

namespace looptest {

// Fills `dir` with data/ (holding the demo's symbol tables when `symbols`), a copy of the demo
// cartridge as demo.gba and `config` as config.ini.
inline void fill_demo_folder(const kqtest::TempDir& dir, const std::string& config, bool symbols = false) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("data"));
    if (symbols) {
        fs::create_directories(dir.file("data/symbols"));
        for (const auto& entry : fs::directory_iterator(KQ_BUILD_DIR "/demo/data/symbols"))
            fs::copy_file(entry.path(), dir.file("data/symbols/" + entry.path().filename().string()));
    }
    fs::copy_file(KQ_BUILD_DIR "/demo/demo.gba", dir.file("demo.gba"));
    kqtest::write_file(dir.file("config.ini"), config);
}

}  // namespace looptest
