#pragma once

// Stop requests from outside the program: SIGINT, SIGTERM, SIGHUP and SIGQUIT.
namespace kqp {

// While an instance lives the four signals are caught: the handler only records which one came,
// for the program to poll at a point where it can end cleanly. A SIGHUP that was ignored when the
// instance was made (nohup) stays ignored. Creating an instance clears the record; destroying it
// puts the previous handlers back. One instance at a time.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
};

// The last stop signal caught, 0 for none; kept after the catcher has gone.
int caught_stop_signal();
// True only while an instance lives and a stop signal came since it was made: the run is ending,
// so a modal dialog open now closes as cancelled and none opens.
bool stop_requested();

}  // namespace kqp
