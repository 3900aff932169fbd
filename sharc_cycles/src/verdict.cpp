/*
 * Maps a verdict to a user-facing phrase; ExceedsLimit breaks out to the final return, which also
 * serves values outside the enumerators.
 */
#include "sharc_cycles/verdict.h"

namespace sharc_cycles {

std::string_view to_string(Verdict verdict) {
    switch (verdict) {
    case Verdict::Fits:
        return "fits with room to spare";
    case Verdict::LittleHeadroom:
        return "fits, but with little headroom";
    case Verdict::OverBudget:
        return "over budget, the DSP cannot keep up";
    case Verdict::ExceedsLimit:
        break;
    }
    return "exceeds a fixed limit in the firmware";
}

} // namespace sharc_cycles
