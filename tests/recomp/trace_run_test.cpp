// The whole fixed boot run: line totals, exact text against the independent derivation, route.
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

#include "expected_trace.h"
#include "recomp/native_trace.h"

namespace {

// rfind(prefix, 0) can only match at position 0, so this is a starts-with test; the entry block's
// line lacks "Thumb" and is skipped.
std::vector<std::string> executing_addresses(const std::vector<std::string>& lines) {
    const std::string prefix = "Executing generated Thumb block ";
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line.substr(prefix.size()));
    }
    return out;
}

// Trace lines and next target of a full run.
struct FullRun {
    std::vector<std::string> lines;
    uint32_t next_target = 0;
    // Every test builds a fresh machine and runs the whole trace, so no state carries from one
    // test to another.
    FullRun() {
        auto machine = make_trace_machine();
        run_trace_steps(*machine);
        lines = machine->trace_lines;
        next_target = machine->next_target;
    }
};

TEST(TraceRun, TotalsFirstAndLastLines) {
    const FullRun run;
    ASSERT_EQ(run.lines.size(), 408u);
    EXPECT_EQ(run.lines.front(), "Executing generated block 0x080000C0");
    EXPECT_EQ(run.lines[9], "080000E0: bx r1");
    EXPECT_EQ(run.lines[405], "Executing generated Thumb block 0x0807AED4");
    EXPECT_EQ(run.lines[406], "0807AED4: trig table lookup");
    EXPECT_EQ(run.lines[407], "0807AF2C: bx lr");
    EXPECT_EQ(run.next_target, 0x08014C31u);
    // 136 dispatches, each one "Executing" line; the entry block's line is the only other one.
    EXPECT_EQ(executing_addresses(run.lines).size(), 136u);
}

// Stops at the first differing line with its one-based number; the count is checked after, so a
// length mismatch is reported only once the shared lines agree.
TEST(TraceRun, MatchesTheIndependentDerivationLineByLine) {
    const FullRun run;
    const std::vector<std::string> want = expected::trace_lines();
    ASSERT_EQ(want.size(), 408u);
    for (size_t i = 0; i < std::min(want.size(), run.lines.size()); ++i) {
        ASSERT_EQ(run.lines[i], want[i]) << "line " << i + 1;
    }
    EXPECT_EQ(run.lines.size(), want.size());
}

TEST(TraceRun, DispatchRouteAndPerStretchLineCounts) {
    const FullRun run;
    EXPECT_EQ(executing_addresses(run.lines), expected::dispatch_route());

    // Lines recorded by each stretch of dispatches (last dispatch number -> lines).
    const std::vector<std::pair<int, size_t>> stretches = {
        {9, 31},  {10, 3},  {17, 24},  {20, 12}, {25, 15},  {31, 16},  {66, 102}, {69, 8},  {78, 23},
        {84, 16}, {88, 11}, {99, 32},  {106, 20}, {115, 25}, {124, 24}, {128, 12}, {136, 24},
    };
    // Slot 0 takes the lines before the first Thumb dispatch and slots 1 to 136 one dispatch each;
    // at() throws on a 137th dispatch.
    std::vector<size_t> per_dispatch(137, 0);  // index 0: the entry block
    int dispatch = 0;
    for (const std::string& line : run.lines) {
        if (line.rfind("Executing generated Thumb block ", 0) == 0) ++dispatch;
        ++per_dispatch.at(dispatch);
    }
    EXPECT_EQ(per_dispatch[0], 10u);
    // Stretches run back to back from dispatch 1 to 136; their counts add up to 398, which with
    // the 10 entry-block lines makes the 408 total.
    int first = 1;
    for (const auto& [last, count] : stretches) {
        size_t sum = 0;
        for (int d = first; d <= last; ++d) sum += per_dispatch[d];
        EXPECT_EQ(sum, count) << "dispatches " << first << " to " << last;
        first = last + 1;
    }
}

TEST(TraceRun, EveryThumbBlockRunsAtLeastOnce) {
    const FullRun run;
    const std::vector<std::string> seen = executing_addresses(run.lines);
    // The 136 dispatches visit 100 distinct addresses, so some blocks run more than once.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), 100u);
}

TEST(TraceRun, TraceDisabledRunsTheSameButRecordsNothing) {
    // A default-constructed machine records no trace, yet the same steps must reach the same next
    // target and leave r8 at 0x100.
    auto machine = std::make_unique<NativeMachine>();
    run_trace_steps(*machine);
    EXPECT_TRUE(machine->trace_lines.empty());
    EXPECT_EQ(machine->next_target, 0x08014C31u);
    EXPECT_EQ(machine->regs[8], 0x100u);
}

TEST(TraceRun, PrintsTheLinesThenTheStopLineWithItsLeadingZero) {
    char* buffer = nullptr;
    size_t size = 0;
    // POSIX open_memstream grows buffer as output arrives; buffer and size are complete only after
    // fclose, so the text is copied then, and the buffer is released with free.
    std::FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    run_native_trace(out);
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);

    std::string want;
    for (const std::string& line : expected::trace_lines()) want += line + "\n";
    want += std::string(expected::kStopLine) + "\n";
    EXPECT_EQ(text, want);
}

}  // namespace
