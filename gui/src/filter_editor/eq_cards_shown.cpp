/*
 * Keeps a list of immutable card snapshots describing what each equalizer card displays, so that
 * unchanged cards can be recognised cheaply. A refresh checks the kept cards against the current
 * rows and stability report, leaves the list alone when nothing differs, and otherwise builds a
 * new list that shares the cards still matching. Because unchanged cards stay the same objects,
 * comparing two lists can often stop at the pointers.
 */
#include "gui/filter_editor/eq_cards_shown.h"

namespace merovane::filter_editor {
namespace {

// A missing report, or one with fewer rows than the editor, yields a default entry. The reference
// may point into the report, so it must not be kept longer than the report.
const chart::StabilityEntry& finding_of(const std::optional<chart::EqStabilityReport>& report,
                                        std::size_t i) {
    static const chart::StabilityEntry none;
    return report && i < report->rows.size() ? report->rows[i] : none;
}

bool shows(const EqCardShown& card, const EqFilterRow& row, std::size_t i, bool supports,
           const chart::StabilityEntry& finding) {
    // Only the parameters of the row's selected type are compared, so a change to another type's
    // settings does not make the card stale.
    return card.index == i && card.supports_disabled_filters == supports &&
           card.face.filter_type == row.filter_type && card.face.enabled == row.enabled &&
           card.finding == finding &&
           eq_filter_row_type_params_equal(card.face.params, row.params, row.filter_type);
}

std::shared_ptr<const EqCardShown> card_of(const EqFilterRow& row, std::size_t i, bool supports,
                                           const chart::StabilityEntry& finding) {
    return std::make_shared<const EqCardShown>(
        EqCardShown{eq_filter_card_face(row), i, supports, finding});
}

} // namespace

// Shared pointers settle the easy cases, and contents are compared only for cards that are
// different objects. Two empty snapshots are equal; an empty one and a filled one are not.
bool operator==(const EqCardsShown& a, const EqCardsShown& b) {
    if (a.cards == b.cards)
        return true;
    if (!a.cards || !b.cards || a.cards->size() != b.cards->size())
        return false;
    for (std::size_t i = 0; i < a.cards->size(); ++i) {
        const auto& x = (*a.cards)[i];
        const auto& y = (*b.cards)[i];
        if (x != y && !(*x == *y))
            return false;
    }
    return true;
}

EqCardsShown eq_cards_shown(const EqFiltersEditor& editor, bool supports_disabled_filters,
                            const std::optional<chart::EqStabilityReport>& report) {
    auto cards = std::make_shared<EqCardList>();
    cards->reserve(editor.rows.size());
    for (std::size_t i = 0; i < editor.rows.size(); ++i)
        cards->push_back(
            card_of(editor.rows[i], i, supports_disabled_filters, finding_of(report, i)));
    return {std::move(cards)};
}

void refresh_eq_cards_shown(EqCardsShown& kept, const EqFiltersEditor& editor,
                            bool supports_disabled_filters,
                            const std::optional<chart::EqStabilityReport>& report) {
    const auto& rows = editor.rows;
    if (!kept.cards) {
        kept = eq_cards_shown(editor, supports_disabled_filters, report);
        return;
    }
    // This refers into the list owned by kept, so kept.cards may be replaced only after the last
    // read of old.
    const auto& old = *kept.cards;
    // Counts the leading cards that still match, which the rebuild then reuses without a second
    // check. If only row 1 of three changed, first is 1: card 0 is reused directly, card 1 is
    // built anew, and card 2 is compared and reused.
    std::size_t first = 0;
    while (first < rows.size() && first < old.size() &&
           shows(*old[first], rows[first], first, supports_disabled_filters,
                 finding_of(report, first)))
        ++first;
    // Both lengths must be reached. After the last of three rows is removed, first is 2 and equals
    // rows.size() but not old.size(), so a shorter list is still built.
    if (first == rows.size() && first == old.size())
        return;
    auto cards = std::make_shared<EqCardList>();
    cards->reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& finding = finding_of(report, i);
        if (i < old.size() &&
            (i < first || shows(*old[i], rows[i], i, supports_disabled_filters, finding)))
            cards->push_back(old[i]);
        else
            cards->push_back(card_of(rows[i], i, supports_disabled_filters, finding));
    }
    kept.cards = std::move(cards);
}

} // namespace merovane::filter_editor
