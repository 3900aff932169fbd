// Pairing of digital zeros and poles into second-order sections: the poles
// nearest the unit circle go to the last section, the gain to the first.
#pragma once

#include "dsp/section.h"
#include "dsp/zpk.h"

#include <optional>
#include <vector>

namespace dsp {

// The remaining roots during pairing, held by position; searches visit the
// positions in increasing order and a tie goes to the first.
class RootSet {
public:
    explicit RootSet(std::vector<Complex> roots);

    [[nodiscard]] std::size_t size() const { return remaining_; }
    [[nodiscard]] bool empty() const { return remaining_ == 0; }
    // The roots still held, in position order.
    [[nodiscard]] std::vector<Complex> remaining() const;

    // Positions still held, in increasing order.
    [[nodiscard]] std::vector<std::size_t> positions() const;
    [[nodiscard]] Complex at(std::size_t position) const { return roots_[position]; }
    void remove(std::size_t position);

private:
    std::vector<Complex> roots_;
    std::vector<bool> held_;
    std::size_t remaining_ = 0;
};

enum class RootKind : std::uint8_t {
    Any = 0,
    Real = 1,    // imaginary part exactly 0
    Complex = 2, // imaginary part not exactly 0 (an undefined one counts)
};

// The conjugate-pair representatives (positive imaginary part) and the real
// roots, each sorted by real part. A non-finite root, or a complex root
// without its conjugate (to within 100 epsilon), is an invariant violation.
struct ConjugateSplit {
    std::vector<Complex> pairs;
    std::vector<double> reals;
};
[[nodiscard]] ConjugateSplit split_conjugate_pairs(std::vector<Complex> roots);

// The root of `kind` nearest `target`, removed from `set`. An empty set, or
// one without a root of the kind, is an invariant violation.
[[nodiscard]] Complex nearest_root(RootSet& set, Complex target, RootKind kind);

// prod(x - r_i): k + 1 coefficients, highest power first, leading 1. An empty
// list is an invariant violation.
[[nodiscard]] std::vector<Complex> poly_from_roots(const std::vector<Complex>& roots);

// b0 b1 b2 a0 a1 a2 from up to two zeros (right-aligned) and exactly two poles.
[[nodiscard]] std::vector<Complex> section_from_roots(const std::vector<Complex>& zeros,
                                                      const std::vector<Complex>& poles);

// The sections of the digital filter `zpk`, in cascade order.
[[nodiscard]] std::vector<Section> zpk_to_sections(Zpk zpk);

} // namespace dsp
