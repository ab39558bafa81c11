/*
 * While a StopSignals lives, one recording handler serves four stop signals. The constructor saves
 * each previous action in g_previous at the signal's index, and the destructor restores them from
 * the same slots. The handler only writes g_caught, which the two query functions read.
 */
#include "platform/stop_signals.h"

#include <csignal>

namespace kqp {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCount = sizeof kStopSignals / sizeof kStopSignals[0];

// volatile sig_atomic_t so the handler's store is seen by the reads in normal code.
volatile std::sig_atomic_t g_caught = 0;
bool g_catching = false;
struct sigaction g_previous[kCount];

void record(int signal) { g_caught = signal; }

}  // namespace

StopSignals::StopSignals() {
    g_caught = 0;
    struct sigaction action {};
    action.sa_handler = record;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        ::sigaction(kStopSignals[i], nullptr, &g_previous[i]);
        // A hang-up ignored by whoever started the program (nohup) stays ignored.
        if (kStopSignals[i] == SIGHUP && g_previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kStopSignals[i], &action, nullptr);
    }
    g_catching = true;
}

StopSignals::~StopSignals() {
    g_catching = false;
    // Every slot was filled before the SIGHUP skip, so a SIGHUP left ignored is restored to its
    // saved ignore as well.
    for (int i = 0; i < kCount; ++i) ::sigaction(kStopSignals[i], &g_previous[i], nullptr);
}

int caught_stop_signal() { return g_caught; }

bool stop_requested() { return g_catching && g_caught != 0; }

}  // namespace kqp
