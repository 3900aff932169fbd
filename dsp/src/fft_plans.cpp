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
    std::map<std::size_t, std::shared_ptr<const Plan>> complex_plans;
    // Keyed by the real length N; each holds the complex plan of N/2 points.
    std::map<std::size_t, std::shared_ptr<const Plan>> real_plans;

    std::shared_ptr<const Plan> plan(std::map<std::size_t, std::shared_ptr<const Plan>>& plans,
                                     std::size_t size, std::size_t points) {
        std::lock_guard lock(mutex);
        auto& slot = plans[size];
        if (!slot)
            slot = std::make_shared<const Plan>(points, false);
        return slot;
    }
};

FftPlans::FftPlans() : state_(std::make_unique<State>()) {}
FftPlans::~FftPlans() = default;

void FftPlans::prepare(std::size_t size) {
    if (size == 0 || size % 2 != 0)
        base::panic("a real FFT needs an even, non-zero size");
    (void)state_->plan(state_->real_plans, size, size / 2);
}

std::size_t FftPlans::plan_count() const {
    std::lock_guard lock(state_->mutex);
    return state_->complex_plans.size() + state_->real_plans.size();
}

void FftPlans::forward(std::span<const std::complex<double>> in,
                       std::span<std::complex<double>> out) {
    if (in.size() != out.size() || in.empty())
        base::panic("an FFT needs input and output of one non-zero size");
    // The transform runs outside the lock; a plan is immutable once made.
    const auto plan = state_->plan(state_->complex_plans, in.size(), in.size());
    plan->transform(in.data(), out.data());
}

void FftPlans::forward_real(std::span<const double> in, std::span<std::complex<double>> out) {
    const std::size_t n = in.size();
    if (n == 0 || n % 2 != 0 || out.size() != n / 2 + 1)
        base::panic("a real FFT needs an even, non-zero size and N/2 + 1 output bins");
    const auto plan = state_->plan(state_->real_plans, n, n / 2);
    // KissFFT packs the real bins 0 and N/2 into the first value.
    plan->transform_real(in.data(), out.data());
    const std::complex<double> packed = out[0];
    out[0] = {packed.real(), 0.0};
    out[n / 2] = {packed.imag(), 0.0};
}

} // namespace dsp
