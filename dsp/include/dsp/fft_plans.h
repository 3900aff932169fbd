// FftPlans: forward FFT plans in double precision, one per size and kind, made
// once and shared by every thread that transforms at that size.
#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace dsp {

// Owns the plans it has made. The transforms may be called from several
// threads at once: a plan is looked up under a lock, then used read-only.
class FftPlans {
public:
    FftPlans();
    ~FftPlans();
    FftPlans(const FftPlans&) = delete;
    FftPlans& operator=(const FftPlans&) = delete;

    // Makes the real-input plan of `size` points now (start-up prepares the
    // rates'). `size` must be even and non-zero.
    void prepare(std::size_t size);

    // How many plans are held, of both kinds.
    [[nodiscard]] std::size_t plan_count() const;

    // out = DFT(in), unnormalised, with e^(-j 2 pi k n / N); in and out have
    // the same size N > 0 and must not overlap.
    void forward(std::span<const std::complex<double>> in, std::span<std::complex<double>> out);

    // The first N/2 + 1 bins of the DFT of N real values (the rest are their
    // conjugates), unnormalised, computed as one complex transform of N/2
    // points. N must be even and non-zero; `out` holds N/2 + 1 values and
    // must not overlap `in`. An input whose second part is zeros (a padded
    // filter) is transformed as a few shorter transforms instead, which stay
    // in cache; `scratch` holds their buffers from one call to the next.
    void forward_real(std::span<const double> in, std::span<std::complex<double>> out,
                      std::vector<std::complex<double>>& scratch);
    // The same with buffers of its own.
    void forward_real(std::span<const double> in, std::span<std::complex<double>> out);

    // The real transform of `size` values of which only the first ones,
    // `head`, are given: the rest are zeros (a filter padded to the
    // transform's length, without the padding ever being written). `head`
    // holds at most `size` values; otherwise as forward_real.
    void forward_real_padded(std::span<const double> head, std::size_t size,
                             std::span<std::complex<double>> out,
                             std::vector<std::complex<double>>& scratch);

private:
    // The real transform of all N values of `in` by KissFFT's own real plan.
    void whole_real(const double* in, std::size_t n, std::span<std::complex<double>> out);

    struct State;
    std::unique_ptr<State> state_;
};

} // namespace dsp
