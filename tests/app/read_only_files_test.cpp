// User files the player made read-only: a save refuses to replace them and says why, whoever runs
// the program, and a writable file is saved even where the system refuses the write check itself.
// A file root saves over keeps its owner, so its owner can still save over it, and one saved by a
// player who cannot keep its owner keeps its group. A saved file keeps its permission bits, also
// where root may not change another user's mode; a set-id bit stays only with the owner or group
// it was set for.
// Each set of saves runs in a forked child that is set up first: dropped to an unprivileged user,
// left as the suite's own user (root in CI), or put under a seccomp filter as a sandbox would.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <linux/audit.h>
#include <linux/capability.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "backend/mgba_layer.h"
#include "core/cartridge_save.h"
#include "core/console.h"
#include "core/ini_file.h"
#include "core/settings_store.h"
#include "test_support.h"

#ifndef __NR_faccessat2
#define __NR_faccessat2 439  // the same number on every architecture
#endif

namespace {

constexpr uid_t kNobody = 65534;

#if defined(__x86_64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_I386;
#elif defined(__arm__)
constexpr uint32_t kAuditArch = AUDIT_ARCH_ARM;
#elif defined(__riscv) && __riscv_xlen == 64
constexpr uint32_t kAuditArch = AUDIT_ARCH_RISCV64;
#else
constexpr uint32_t kAuditArch = 0;  // the filter below does not know this machine
#endif

struct Outcome {
    std::optional<bool> ok;  // the call's result; none for a call that reports only through its line
    std::string err;
};

using Prepare = std::function<bool()>;  // what the child does before the saves; false stops it
using Save = std::function<std::optional<bool>()>;

// Runs each save in a forked child after `prepare` and brings back what each returned and wrote
// on standard error. Empty when the child could not prepare or run them.
std::vector<Outcome> run_in_child(const Prepare& prepare, const std::vector<Save>& saves) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(fds[0]);
        if (!prepare()) ::_exit(2);
        std::string report;
        for (const auto& save : saves) {
            kq::ConsoleCapture console;
            const std::optional<bool> ok = save();
            report += ok ? (*ok ? '1' : '0') : '-';
            report += console.err();
            report += '\0';
        }
        size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0) ::_exit(3);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);  // no exit handlers (nor leak checks) in the child
    }
    ::close(fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<Outcome> outcomes;
    size_t start = 0;
    for (size_t end; (end = report.find('\0', start)) != std::string::npos; start = end + 1) {
        const std::string row = report.substr(start, end - start);
        if (row.empty()) return {};
        Outcome outcome;
        if (row[0] != '-') outcome.ok = row[0] == '1';
        outcome.err = row.substr(1);
        outcomes.push_back(outcome);
    }
    return outcomes;
}

// As "nobody" when we are root, since root may write any file the mode lets anyone write.
bool drop_privileges() {
    return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

struct Refusal {
    long syscall;
    int error;
};

// Root without some of its rights, as container runtimes and hardened services run it: without
// CAP_CHOWN it may not change owners, without CAP_FOWNER not change the mode of another user's file.
Prepare drop(std::vector<int> capabilities) {
    return [capabilities] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0) return false;
        for (const int capability : capabilities) {
            data[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
            data[CAP_TO_INDEX(capability)].permitted &= ~CAP_TO_MASK(capability);
        }
        return ::syscall(SYS_capset, &header, data) == 0;
    };
}

// A seccomp filter that answers the given system calls with an error, as a container's does for
// calls newer than it knows.
Prepare refuse(std::vector<Refusal> refusals) {
    return [refusals] {
        if (kAuditArch == 0) return false;
        std::vector<sock_filter> code{
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        };
        for (const Refusal& r : refusals) {
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(r.syscall), 0, 1));
            const uint32_t answer = SECCOMP_RET_ERRNO | (static_cast<uint32_t>(r.error) & SECCOMP_RET_DATA);
            code.push_back(BPF_STMT(BPF_RET | BPF_K, answer));
        }
        code.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
        return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
               ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    };
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct stat stat_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) st.st_ino = 0;
    return st;
}

// A user file the program saves: how to save it and the line a refused save prints.
struct Case {
    std::string what;
    std::string name;
    std::string bytes;
    bool through_link;
    std::function<std::optional<bool>(const std::string& path)> save;
    std::function<std::string(const std::string& path)> failure_line;
};

// config.ini (also through a link), the .sav and a state slot. `mark` goes into the .sav's bytes,
// which are written only when they change.
std::vector<Case> user_files(mCore* core, uint8_t mark) {
    const auto settings = [](const std::string& path) -> std::optional<bool> {
        return SettingsStore(path).update([](IniFile& ini) { ini.set("Display", "sidebar", "1"); });
    };
    const auto settings_line = [](const std::string& path) {
        return "Settings not saved: cannot write " + path + " (Permission denied)\n";
    };
    const auto cartridge = [mark](const std::string& path) -> std::optional<bool> {
        CartridgeSave save(path);
        save.load();
        save.store({'K', 'Q', 'S', 'V', mark, 0, 0, 0});
        return std::nullopt;
    };
    const auto cartridge_line = [](const std::string& path) {
        return "Save file " + path + ": cannot be written (Permission denied)\n";
    };
    const auto state = [core](const std::string& path) -> std::optional<bool> {
        return kq_mgba_save_state(core, path.c_str());
    };
    const auto state_line = [](const std::string& path) {
        return "[mgba] kq_mgba_save_state: VFileOpen failed for " + path + " (Permission denied)\n";
    };
    return {
        {"config.ini", "config.ini", "; the player's note\n[Display]\nsidebar=0\n", false, settings, settings_line},
        {"config.ini through a link", "config.ini", "; the player's note\n[Display]\nsidebar=0\n", true, settings,
         settings_line},
        {"save file", "demo.sav", "KQSV\x01\x02\x03", false, cartridge, cartridge_line},
        {"state slot", "demo.ss1", "an older state", false, state, state_line},
    };
}

mCore* demo_core(std::vector<uint32_t>& video) {
    video.assign(240 * 160, 0);
    mCore* core = kq_mgba_create(KQ_BUILD_DIR "/demo/demo.gba", video.data(), 240);
    if (core != nullptr) {
        for (int i = 0; i < 60; ++i) kq_mgba_run_frame(core, 0);
    }
    return core;
}

// Who saves: how the child is set up, whether the files are the unprivileged player's own, and
// the modes they get. The saving user owns the files, so the owner's write bit says what to expect,
// unless the files are another user's: the suite's (root's) own, saved by the unprivileged player,
// whom only the bits for others let write. Such a run needs root and is left out otherwise.
struct Run {
    std::string who;
    Prepare prepare;
    bool players_files;
    std::vector<mode_t> modes;
    bool another_users_files = false;
};

// config.ini, the .sav and a state slot, each read-only and (as a control) writable, saved in each
// run: a read-only file is not replaced, the save fails with its line and the reason, and the file
// keeps its bytes, mode and owner; a writable one is replaced, silently, and keeps its mode and owner.
void expect_only_writable_files_replaced(const std::vector<Run>& runs) {
    std::vector<uint32_t> video;
    mCore* core = demo_core(video);
    ASSERT_NE(core, nullptr);

    kqtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);  // traversable by the unprivileged user
    const bool root = ::geteuid() == 0;
    const std::vector<Case> cases = user_files(core, 9);

    struct Row {
        const Run* run;
        const Case* c;
        mode_t mode;
        std::string folder, path, file;  // `path` is what the save is given, `file` what holds the bytes
        uid_t owner;
        gid_t group;
    };
    std::vector<Row> rows;
    std::vector<Outcome> outcomes;
    for (const Run& run : runs) {
        if (run.another_users_files && !root) continue;
        std::vector<Save> saves;
        for (const Case& c : cases) {
            for (const mode_t mode : run.modes) {
                Row row{&run, &c, mode, dir.file(std::to_string(rows.size())), "", "", 0, 0};
                // Writable by that user and not sticky, so only the file's own mode stands in the way.
                ASSERT_EQ(::mkdir(row.folder.c_str(), 0777), 0);
                ASSERT_EQ(::chmod(row.folder.c_str(), 0777), 0);
                row.path = row.folder + "/" + c.name;
                row.file = c.through_link ? row.folder + "/real-" + c.name : row.path;
                kqtest::write_file(row.file, c.bytes);
                if (root && run.players_files) {
                    ASSERT_EQ(::chown(row.file.c_str(), kNobody, kNobody), 0);  // the player's own file
                }
                ASSERT_EQ(::chmod(row.file.c_str(), mode), 0);
                row.owner = stat_of(row.file).st_uid;
                row.group = stat_of(row.file).st_gid;
                if (c.through_link) {
                    ASSERT_EQ(::symlink(("real-" + c.name).c_str(), row.path.c_str()), 0);
                }
                saves.push_back([&c, path = row.path] { return c.save(path); });
                rows.push_back(row);
            }
        }
        const std::vector<Outcome> ran = run_in_child(run.prepare, saves);
        ASSERT_EQ(ran.size(), saves.size()) << "the saves did not run " << run.who;
        outcomes.insert(outcomes.end(), ran.begin(), ran.end());
    }
    kq_mgba_destroy(core);

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const bool writable = row.mode & (row.run->another_users_files ? 0002 : 0200);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(row.mode));
        SCOPED_TRACE(row.c->what + ", mode " + mode + ", " + row.run->who);
        if (outcomes[i].ok) {
            EXPECT_EQ(*outcomes[i].ok, writable);
        }
        EXPECT_EQ(outcomes[i].err, writable ? "" : row.c->failure_line(row.path));
        EXPECT_EQ(kqtest::read_file(row.file) == row.c->bytes, !writable);
        EXPECT_EQ(mode_of(row.file), row.mode);
        EXPECT_EQ(stat_of(row.file).st_uid, row.owner);
        EXPECT_EQ(stat_of(row.file).st_gid, row.group);
        // Nothing but the file (and the link) in the folder: no temporary file left behind.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(row.folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected{row.c->name};
        if (row.c->through_link) expected.push_back("real-" + row.c->name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }
}

// The player's own files saved by the player, and the suite's files saved by the suite's user: as
// root, a file whose mode lets nobody write it stays as it is too. Mode 0464 lets the group write
// but not the owner, who saves: a mode that lets someone write does not let everyone.
TEST(ReadOnlyUserFiles, AreNotReplacedAndTheSaveSaysWhy) {
    expect_only_writable_files_replaced({
        {"as an unprivileged user", drop_privileges, true, {0444, 0464, 0644}},
        {"as the suite's user", [] { return true; }, false, {0444, 0644}},
    });
}

// A sandbox that answers the write check with EPERM, or a kernel without faccessat2, does not stop a
// save the system allows; a file the saving user may not write still stays as it is, the player's
// own read-only file as much as another user's file the folder would let the player replace.
TEST(ReadOnlyUserFiles, AWriteCheckTheSystemRefusesBlocksNoSave) {
    std::vector<Refusal> every_check{{__NR_faccessat, EPERM}, {__NR_faccessat2, EPERM}};
#ifdef __NR_access
    every_check.push_back({__NR_access, EPERM});
#endif
    ASSERT_NE(kAuditArch, 0u) << "no seccomp architecture known for this build";
    const auto player_without_checks = [refused = refuse(every_check)] { return drop_privileges() && refused(); };
    expect_only_writable_files_replaced({
        {"with faccessat2 refused (EPERM)", refuse({{__NR_faccessat2, EPERM}}), false, {0444, 0644}},
        {"with faccessat2 unknown (ENOSYS)", refuse({{__NR_faccessat2, ENOSYS}}), false, {0444, 0644}},
        {"with access, faccessat and faccessat2 refused (EPERM)", refuse(every_check), false, {0444, 0644}},
        {"as an unprivileged user with access, faccessat and faccessat2 refused (EPERM)", player_without_checks,
         true, {0444, 0464, 0644}},
        {"as an unprivileged user with access, faccessat and faccessat2 refused (EPERM), root's files",
         player_without_checks, false, {0464, 0644}, true},
    });
}

// A player's files saved by root (the program run through sudo, say) keep their owner, group and
// mode, and the player's next run saves over them.
TEST(ReplacedUserFiles, KeepTheirOwnerWhenRootSavesThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may save over another user's file";
    std::vector<uint32_t> video;
    mCore* core = demo_core(video);
    ASSERT_NE(core, nullptr);

    kqtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    struct Step {
        std::string who;
        Prepare prepare;
        std::vector<Case> cases;
    };
    const Step steps[] = {
        {"root saves", [] { return true; }, user_files(core, 1)},
        {"then the player saves", drop_privileges, user_files(core, 2)},
    };
    std::vector<std::string> files;
    for (const Case& c : steps[0].cases) {
        // The player's folder, in which the player's file is 0640.
        const std::string folder = dir.file(std::to_string(files.size()));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        const std::string file = folder + "/" + (c.through_link ? "real-" : "") + c.name;
        kqtest::write_file(file, c.bytes);
        ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        if (c.through_link) {
            ASSERT_EQ(::symlink(("real-" + c.name).c_str(), (folder + "/" + c.name).c_str()), 0);
        }
        files.push_back(file);
    }
    for (const Step& step : steps) {
        std::vector<Save> saves;
        std::vector<ino_t> before;
        for (size_t i = 0; i < files.size(); ++i) {
            const Case& c = step.cases[i];
            const std::string path = dir.file(std::to_string(i)) + "/" + c.name;
            saves.push_back([&c, path] { return c.save(path); });
            before.push_back(stat_of(files[i]).st_ino);
        }
        const std::vector<Outcome> outcomes = run_in_child(step.prepare, saves);
        ASSERT_EQ(outcomes.size(), saves.size()) << "the saves did not run: " << step.who;
        for (size_t i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(step.cases[i].what + ", " + step.who);
            if (outcomes[i].ok) {
                EXPECT_TRUE(*outcomes[i].ok);
            }
            EXPECT_EQ(outcomes[i].err, "");
            const struct stat st = stat_of(files[i]);
            EXPECT_NE(st.st_ino, before[i]) << "not replaced";
            EXPECT_EQ(st.st_uid, kNobody);
            EXPECT_EQ(st.st_gid, kNobody);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
    }
    kq_mgba_destroy(core);
}

// A file another user keeps for a group the player is in, and lets the group write: the player's
// save cannot keep its owner but keeps its group, so the group can still save over it.
TEST(ReplacedUserFiles, KeepTheirGroupWhenTheOwnerCannotBeKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may set up another user's file";
    constexpr gid_t kShared = 4242;
    std::vector<uint32_t> video;
    mCore* core = demo_core(video);
    ASSERT_NE(core, nullptr);

    kqtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::vector<Case> cases = user_files(core, 3);
    std::vector<Save> saves;
    std::vector<std::string> files;
    for (const Case& c : cases) {
        const std::string folder = dir.file(std::to_string(files.size()));
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const std::string file = folder + "/" + (c.through_link ? "real-" : "") + c.name;
        kqtest::write_file(file, c.bytes);
        ASSERT_EQ(::chown(file.c_str(), 0, kShared), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
        if (c.through_link) {
            ASSERT_EQ(::symlink(("real-" + c.name).c_str(), (folder + "/" + c.name).c_str()), 0);
        }
        saves.push_back([&c, path = folder + "/" + c.name] { return c.save(path); });
        files.push_back(file);
    }
    const auto player_in_group = [] {
        const gid_t groups[] = {kShared};
        return ::setgroups(1, groups) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    };
    const std::vector<Outcome> outcomes = run_in_child(player_in_group, saves);
    kq_mgba_destroy(core);
    ASSERT_EQ(outcomes.size(), saves.size()) << "the saves did not run";
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (outcomes[i].ok) {
            EXPECT_TRUE(*outcomes[i].ok);
        }
        EXPECT_EQ(outcomes[i].err, "");
        EXPECT_NE(kqtest::read_file(files[i]), cases[i].bytes) << "not replaced";
        const struct stat st = stat_of(files[i]);
        EXPECT_EQ(st.st_uid, kNobody);
        EXPECT_EQ(st.st_gid, kShared);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
    }
}

// A save file saved over by someone who cannot keep its owner or group: root that may not change
// owners (its capability dropped, or the calls refused by a filter), or a player in the file's
// group; or by root that may change owners but not the mode of a file it does not own. The
// permission bits are kept whoever saves. The set-user-id bit stays only on a file that keeps its
// owner, the set-group-id bit only on one that keeps its group, and only where the saving user may
// set it again: root without CAP_FOWNER may not once the file is the owner's again.
TEST(ReplacedUserFiles, KeepTheirModeAndASetIdBitOnlyWithItsOwnerOrGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may set up another user's file";
    ASSERT_NE(kAuditArch, 0u) << "no seccomp architecture known for this build";
    constexpr gid_t kShared = 4242;
    std::vector<Refusal> chown_calls{{__NR_fchown, EPERM}, {__NR_fchownat, EPERM}};
#ifdef __NR_chown
    chown_calls.push_back({__NR_chown, EPERM});
#endif
#ifdef __NR_lchown
    chown_calls.push_back({__NR_lchown, EPERM});
#endif
    const Prepare as_root = [] { return true; };
    const Prepare drop_chown = drop({CAP_CHOWN});
    const Prepare drop_fowner = drop({CAP_FOWNER});
    const Prepare drop_chown_and_fowner = drop({CAP_CHOWN, CAP_FOWNER});
    const Prepare player_in_group = [] {
        const gid_t groups[] = {kShared};
        return ::setgroups(1, groups) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
    };
    struct Row {
        std::string who;
        Prepare prepare;
        uid_t owner;  // the file before the save
        gid_t group;
        mode_t mode;
        uid_t new_owner;  // and after it
        gid_t new_group;
        mode_t new_mode;
    };
    const Row rows[] = {
        {"root without CAP_CHOWN", drop_chown, kNobody, kNobody, 04755, 0, 0, 0755},
        {"root without CAP_CHOWN", drop_chown, kNobody, kNobody, 02775, 0, 0, 0775},
        {"root without CAP_CHOWN, root's group", drop_chown, kNobody, 0, 06755, 0, 0, 02755},
        {"root with the chown calls refused", refuse(chown_calls), kNobody, kNobody, 06775, 0, 0, 0775},
        {"root", as_root, kNobody, kNobody, 04755, kNobody, kNobody, 04755},
        {"root", as_root, kNobody, kNobody, 02775, kNobody, kNobody, 02775},
        {"a player in the file's group", player_in_group, 0, kShared, 02775, kNobody, kShared, 02775},
        {"a player in the file's group", player_in_group, 0, kShared, 06775, kNobody, kShared, 02775},
        {"root without CAP_FOWNER", drop_fowner, kNobody, kNobody, 0644, kNobody, kNobody, 0644},
        {"root without CAP_FOWNER", drop_fowner, kNobody, kNobody, 0640, kNobody, kNobody, 0640},
        {"root without CAP_FOWNER", drop_fowner, kNobody, kNobody, 0664, kNobody, kNobody, 0664},
        {"root without CAP_FOWNER", drop_fowner, kNobody, kNobody, 04755, kNobody, kNobody, 0755},
        {"root without CAP_FOWNER", drop_fowner, kNobody, kNobody, 02775, kNobody, kNobody, 0775},
        {"root without CAP_CHOWN and CAP_FOWNER, root's file", drop_chown_and_fowner, 0, 0, 0640, 0, 0, 0640},
        {"root without CAP_CHOWN and CAP_FOWNER, root's file", drop_chown_and_fowner, 0, 0, 0664, 0, 0, 0664},
        {"root without CAP_CHOWN and CAP_FOWNER, root's file", drop_chown_and_fowner, 0, 0, 06755, 0, 0, 06755},
    };
    const auto octal = [](mode_t mode) {
        char text[8];
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
        return std::string(text);
    };
    kqtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.who + ", mode " + octal(row.mode));
        const std::string folder = dir.file(std::to_string(i));
        ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
        const std::string file = folder + "/demo.sav";
        kqtest::write_file(file, "KQSV\x01\x02\x03");
        ASSERT_EQ(::chown(file.c_str(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), row.mode), 0);
        const Save save = [file]() -> std::optional<bool> {
            CartridgeSave save(file);
            save.load();
            save.store({'K', 'Q', 'S', 'V', 4, 0, 0, 0});
            return std::nullopt;
        };
        const std::vector<Outcome> outcomes = run_in_child(row.prepare, {save});
        ASSERT_EQ(outcomes.size(), 1u) << "the save did not run";
        EXPECT_EQ(outcomes[0].err, "");
        EXPECT_EQ(kqtest::read_file(file), std::string("KQSV\x04\0\0\0", 8));
        const struct stat st = stat_of(file);
        EXPECT_EQ(st.st_uid, row.new_owner);
        EXPECT_EQ(st.st_gid, row.new_group);
        EXPECT_EQ(octal(st.st_mode), octal(row.new_mode));
    }
}

}  // namespace
