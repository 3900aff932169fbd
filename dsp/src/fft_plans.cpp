// FFT plans over KissFFT's double-precision template.
#include "dsp/fft_plans.h"

#include "base/panic.h"

#include <kissfft/kissfft.hh>
#include <map>
#include <mutex>

namespace dsp {

using Plan = kissfft<double>;

struct FftPlans::State {
    mutable std::mutex mutex;
    std::map<std::size_t, std::shared_ptr<const Plan>> plans;

    std::shared_ptr<const Plan> plan(std::size_t size) {
        std::lock_guard lock(mutex);
        auto& slot = plans[size];
        if (!slot)
            slot = std::make_shared<const Plan>(size, false);
        return slot;
    }
};

FftPlans::FftPlans() : state_(std::make_unique<State>()) {}
FftPlans::~FftPlans() = default;

void FftPlans::prepare(std::size_t size) {
    (void)state_->plan(size);
}

std::size_t FftPlans::plan_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->plans.size();
}

void FftPlans::forward(std::span<const std::complex<double>> in,
                       std::span<std::complex<double>> out) {
    if (in.size() != out.size() || in.empty())
        base::panic("an FFT needs input and output of one non-zero size");
    // The transform runs outside the lock; a plan is immutable once made.
    const auto plan = state_->plan(in.size());
    plan->transform(in.data(), out.data());
}

} // namespace dsp
