/*
 * Measures text for the widgets: it caches a label's size, finds the byte offset under a
 * horizontal position, and wraps text into lines. Offsets and breaks step by whole UTF-8
 * characters, through next_boundary, so that a character's bytes stay together.
 */
#include "gui_widget/cached_text.h"

namespace gui_widget {

// Reads a character's byte count from the high bits of its first byte: 0x41 gives 1, 0xC3 gives 2,
// 0xE2 gives 3 and 0xF0 gives 4.
std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xE)
        return 3;
    if ((lead >> 3) == 0x1E)
        return 4;
    return 1; // a stray continuation byte stands alone
}

namespace {

// Needs i inside the string. The result is at least one byte further on, so loops over it end, and
// a character cut short at the end of the string stops at size().
std::size_t next_boundary(const std::string& s, std::size_t i) {
    return std::min(s.size(), i + utf8_length(static_cast<unsigned char>(s[i])));
}

} // namespace

// Returns true when it measured and false when the text, font and line height all match the last
// call.
bool CachedText::refresh(const std::string& text, const ui::FontSpec& font,
                         LineHeightSpec line_height, const ui::TextMeasurer& measurer) {
    if (measured_ && text == text_ && font == font_ && line_height == line_height_)
        return false;
    text_ = text;
    font_ = font;
    line_height_ = line_height;
    measured_ = true;
    // Empty text has no width, but it keeps a full line's height, since the height comes from the
    // font size alone.
    width_ = text_.empty() ? 0.0 : measurer.width(text_, font_);
    height_ = line_height_.pixels(font_.pixel_size);
    return true;
}

// Measures ever longer prefixes until one reaches past x, and returns where its last character
// starts. If each character is 10 wide, x = 15 in "abc" gives 1, and x = 30 gives 3, the end of
// the text. A negative x gives no offset.
std::optional<std::size_t> CachedText::hit_test(double x, const ui::TextMeasurer& measurer) const {
    if (x < 0)
        return std::nullopt;
    std::size_t start = 0;
    while (start < text_.size()) {
        const std::size_t end = next_boundary(text_, start);
        if (x < measurer.width(text_.substr(0, end), font_))
            return start;
        start = end;
    }
    return text_.size();
}

// Fills each line with as many words as fit. Runs of spaces collapse to one, and the result has at
// least one line, an empty one for empty text.
std::vector<std::string> wrap_text(const std::string& text, const ui::FontSpec& font,
                                   double max_width, const ui::TextMeasurer& measurer) {
    std::vector<std::string> lines;
    std::string line;
    auto fits = [&](const std::string& s) { return measurer.width(s, font) <= max_width; };
    auto push_word = [&](const std::string& word) {
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            return;
        }
        if (!line.empty()) {
            lines.push_back(line);
            line.clear();
        }
        // A word wider than a whole line (a file's path) breaks after the
        // last path separator that fits, so a folder's name stays whole;
        // without one, between characters.
        std::size_t i = 0;
        while (i < word.size()) {
            std::size_t cut = std::string::npos;
            for (std::size_t j = word.find_first_of("/\\", i); j != std::string::npos;
                 j = word.find_first_of("/\\", j + 1)) {
                if (!fits(word.substr(i, j + 1 - i)))
                    break;
                cut = j + 1;
            }
            // The cut is used only if the rest of the word is too wide, so a fitting tail is not
            // split at its separators. With room for six equal characters, "ab/cd/efgh" gives
            // "ab/cd/" and leaves "efgh" in the open line, where the next word may join it.
            if (cut != std::string::npos && !fits(word.substr(i))) {
                lines.push_back(word.substr(i, cut - i));
                i = cut;
                continue;
            }
            const std::size_t next = next_boundary(word, i);
            const std::string longer = line + word.substr(i, next - i);
            // The full line is stored and the same character tried again on an empty one. A
            // character wider than max_width is accepted there, or the loop would not advance.
            if (!line.empty() && !fits(longer)) {
                lines.push_back(line);
                line.clear();
                continue;
            }
            line = longer;
            i = next;
        }
    };
    std::size_t pos = 0;
    // pos may equal size() after a trailing space; the search then finds nothing and the loop
    // breaks.
    while (pos <= text.size()) {
        const std::size_t space = text.find(' ', pos);
        const std::size_t end = space == std::string::npos ? text.size() : space;
        if (end > pos)
            push_word(text.substr(pos, end - pos));
        if (space == std::string::npos)
            break;
        pos = space + 1;
    }
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

} // namespace gui_widget
