/*
 * Turns the outcome of a filter import into text for the user. A failed import goes through
 * import_error_modal, which puts a general opening before the sentence that error_text picks for
 * the error. A finished import gets either a one-line toast or a report with a summary and bullet
 * lines, and needs_import_report is the test between the two. No state is kept between calls;
 * apart from warnings logged for some errors, each result depends on the arguments alone.
 */
#include "gui/filter_import/import_report.h"

#include "base/log.h"

#include <algorithm>
#include <fmt/format.h>

namespace merovane::filter_import {
namespace {

constexpr std::string_view target = "merovane::modal::eq_editor::import_error";

// Zero takes the plural as well, so a count of 0 reads "0 EQ filters". The view points at a string
// literal and stays valid for the whole run.
std::string_view plural(std::size_t count) {
    return count == 1 ? "" : "s";
}

// T has to be one of the alternatives of ImportException, or the call does not compile. An empty
// list gives false.
template <class T>
bool contains(const std::vector<ImportException>& list) {
    return std::any_of(list.begin(), list.end(),
                       [](const ImportException& e) { return std::holds_alternative<T>(e); });
}

// std::visit needs an overload for every alternative of FilterImportError, so a newly added error
// fails to compile until it has a message here.
std::string error_text(const FilterImportError& error) {
    struct Visitor {
        std::string operator()(const import_error::MiniDsp&) const {
            return "Attempted to parse the file as raw biquad coefficients in miniDSP format, but "
                   "the file was malformed.";
        }
        std::string operator()(const import_error::SigmaStudio&) const {
            return "Attempted to parse the file as raw biquad coefficients in Sigma Studio format, "
                   "but the file was malformed.";
        }
        std::string operator()(const import_error::Rew& e) const {
            // The offending line is optional: without it the message stays general, with it the
            // line is quoted and advice on the REW settings follows.
            if (!e.equaliser_line)
                return "Attempted to parse the file as EQ filter settings from REW, but the file "
                       "was malformed.";
            return fmt::format("Attempted to parse the file as EQ filter settings from REW, but an "
                               "invalid equaliser was found: \"{}\".\n\nMake sure that you design "
                               "your filters specifying a \"Generic\" manufacturer and "
                               "\"Extended\" model.",
                               *e.equaliser_line);
        }
        std::string operator()(const import_error::FormattedRew&) const {
            return "Attempted to parse the file as formatted EQ filter settings from REW, but the "
                   "file was malformed.";
        }
        std::string operator()(const import_error::UnknownFormat&) const {
            return "Unable to identify the format of the given file.";
        }
        // The underlying error goes to the log only; the user sees a fixed sentence without the
        // system detail.
        std::string operator()(const import_error::Read& e) const {
            base::warn(target, "unable to read filter selected EQ filters file from disk",
                       base::field("error", e.error));
            return "Unable to read the filter file from disk";
        }
        std::string operator()(const import_error::TooLarge& e) const {
            base::warn(target, "EQ filters file too large to import", base::field("size", e.size),
                       base::field("limit", e.limit));
            return fmt::format("The file is too large to be a filter file: it is {} bytes long, "
                               "and at most {} bytes are read.",
                               e.size, e.limit);
        }
        std::string operator()(const import_error::TooManyFilters& e) const {
            return fmt::format("The file holds {} EQ filters, more than the {} that this channel "
                               "can hold.",
                               e.found, e.most);
        }
        // Needed for the visitor to be complete. import_error_modal returns before it gets here,
        // so this empty text is not shown.
        std::string operator()(const import_error::NoFileChosen&) const { return {}; }
        std::string operator()(const import_error::NotUtf8&) const {
            return "Error parsing the file as valid UTF-8 text encoding.";
        }
    };
    return std::visit(Visitor{}, error);
}

} // namespace

// An empty optional means there is nothing to show: closing the file dialog without a choice is
// not treated as a failure.
std::optional<std::string> import_error_modal(const FilterImportError& error) {
    if (std::holds_alternative<import_error::NoFileChosen>(error))
        return std::nullopt;
    return "There was an error importing your filters.\n\n" + error_text(error);
}

// The summary ends by announcing exceptions even when no line follows, so call this for imports
// that needs_import_report has accepted. The order of the lines is fixed: crossover filters
// refused by an input channel, then the exceptions in list order, then left-over numbers.
ImportReport build_import_report(std::size_t count, bool low_pass, bool high_pass,
                                 const std::vector<ImportException>& exceptions,
                                 std::size_t left_over_numbers, bool is_output) {
    ImportReport report;
    // Stays empty for an input channel, where crossover filters are reported as skipped below
    // instead of being counted as imported.
    std::string phrase;
    if (is_output) {
        if (high_pass && low_pass)
            phrase = ", along with high and low pass crossover filters into the Crossover Editor";
        else if (high_pass)
            phrase = ", along with a high pass filter into the Crossover Editor";
        else if (low_pass)
            phrase = ", along with a low pass filter into the Crossover Editor";
    }
    report.summary =
        fmt::format("{} EQ filter{} imported{}.\n\nHowever, there were some exceptions:", count,
                    plural(count), phrase);

    if (!is_output) {
        constexpr std::string_view not_compatible =
            " skipped - crossover filters are not compatible with input channels.";
        // One line covers all crossover filters of the file. The flags stand for the first filter
        // of each kind and the Extra exceptions for further ones, so high_pass with an
        // ExtraHighPass entry gives "High pass filters skipped", and without it "High pass filter
        // skipped".
        if (high_pass && low_pass)
            report.lines.push_back(fmt::format("• High and low pass filters{}", not_compatible));
        else if (high_pass)
            report.lines.push_back(fmt::format(
                "• High pass filter{}{}", contains<exception::ExtraHighPass>(exceptions) ? "s" : "",
                not_compatible));
        else if (low_pass)
            report.lines.push_back(fmt::format(
                "• Low pass filter{}{}", contains<exception::ExtraLowPass>(exceptions) ? "s" : "",
                not_compatible));
    }
    for (const auto& e : exceptions) {
        if (std::holds_alternative<exception::ExtraHighPass>(e)) {
            // On an input channel the line above has already said that these filters were skipped,
            // and talk of a limit of one would mislead, so the exception adds nothing.
            if (is_output)
                report.lines.emplace_back(
                    "• Only 1 high pass filter can be imported in a set of filters. Additional "
                    "high pass filters have been skipped.");
        } else if (std::holds_alternative<exception::ExtraLowPass>(e)) {
            if (is_output)
                report.lines.emplace_back(
                    "• Only 1 low pass filter can be imported in a set of filters. Additional low "
                    "pass filters have been skipped.");
        } else {
            // Whatever is not an extra crossover filter is taken to be an UnsupportedType. If
            // ImportException gains another alternative, it needs its own branch, because std::get
            // would throw here.
            report.lines.push_back(
                fmt::format("• An unsupported filter of the type \"{}\" has been skipped.",
                            std::get<exception::UnsupportedType>(e).type));
        }
    }
    // Noun and verb both follow the count: 1 gives "1 number ... has been skipped", 3 gives "3
    // numbers ... have been skipped".
    if (left_over_numbers > 0)
        report.lines.push_back(fmt::format(
            "• {} number{} after the last complete section of coefficients {} been skipped.",
            left_over_numbers, plural(left_over_numbers), left_over_numbers == 1 ? "has" : "have"));
    return report;
}

// Crossover filters alone call for a report only on an input channel, since an output channel
// takes them. Exceptions and left-over numbers call for one on either kind.
bool needs_import_report(const ImportedFilters& imported, bool is_output) {
    if (!imported.exceptions.empty() || imported.left_over_numbers > 0)
        return true;
    return !is_output && (imported.high_pass || imported.low_pass);
}

std::string import_success_toast(std::size_t count) {
    return fmt::format("{} EQ filter{} imported successfully", count, plural(count));
}

} // namespace merovane::filter_import
