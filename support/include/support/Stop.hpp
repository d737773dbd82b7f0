#pragma once
// Cooperative stopping of work whose result nobody needs any more. Each thread runs under a
// current stop token, none by default (then nothing can ask its work to stop). The code that
// hands work to another thread gives it a token of its own (StopScope) and may later ask it to
// stop; the work notices at its natural boundaries: every processor step checks, and the wait
// for an outside program ends at once, the program's process group killed and its temporary
// files removed (runProcess, Process.hpp). A stop unwinds the work with Stopped, which no error
// handler takes for a failure: only the code that started the work catches it.
//
//   currentStopToken()   the token of the work this thread runs
//   stopRequested()      true when that work was asked to stop
//   throwIfStopped()     throws Stopped when it was
//   StopScope            the token of the work run on this thread while the scope lives
//   LinkedStop           a stop source that also stops when any of its parents' tokens does

#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

namespace support {

// Thrown where stopped work notices it was asked to stop. It is no std::exception, so that no
// handler meant for errors swallows it and lets stopped work pass off a result.
struct Stopped {};

std::stop_token currentStopToken();
bool            stopRequested  ();
void            throwIfStopped ();

class StopScope {
public:
    explicit StopScope(std::stop_token token);          // Installs token as the thread's own...
    ~StopScope();                                       // ...and puts back the one before.
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    std::stop_token previous_;
};

// A stop source of one piece of work, asked to stop by its owner or by any parent token.
class LinkedStop {
public:
    explicit LinkedStop(const std::vector<std::stop_token>& parents);
    LinkedStop(const LinkedStop&) = delete;
    LinkedStop& operator=(const LinkedStop&) = delete;

    std::stop_token token       () const { return source_.get_token(); }
    void            requestStop ()       { source_.request_stop(); }
    bool            stopRequested() const { return source_.stop_requested(); }

private:
    std::stop_source source_;
    std::vector<std::unique_ptr<std::stop_callback<std::function<void()>>>> links_;
};

}  // namespace support
