#pragma once
// A time limit asked by the work done. A long pass counts its work in steps (a term visited, a
// literal converted, a monomial chosen), and every `Between` steps asks outOfTime; once that says
// true, step throws OutOfTime, which the caller of the pass takes as its time-out. Without
// outOfTime it never throws. Between is chosen per pass: rare enough that reading the clock costs
// nothing next to the steps, often enough that a pass over millions of them stops within a few
// milliseconds of the limit.
//
//   TimeCheck<OutOfTime, Between>   step(count): count more steps done

#include <cstddef>
#include <functional>
#include <limits>
#include <utility>

namespace support {

template <class OutOfTime, std::size_t Between>
class TimeCheck {
public:
    TimeCheck() = default;
    explicit TimeCheck(std::function<bool()> outOfTime) : outOfTime_(std::move(outOfTime)) {}
    void step(std::size_t count = 1) {
        steps_ += count;
        if (steps_ >= nextLook_) look();
    }

private:
    std::function<bool()> outOfTime_;
    std::size_t           steps_ = 0, nextLook_ = 0;

    void look() {
        if (!outOfTime_) {
            nextLook_ = std::numeric_limits<std::size_t>::max();
            return;
        }
        nextLook_ = steps_ + Between;
        if (outOfTime_()) throw OutOfTime{};
    }
};

}  // namespace support
