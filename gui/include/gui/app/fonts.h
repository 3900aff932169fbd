// The fonts built into the program: the four faces of the interface family
// "Open Sans" and the icon font "icons", registered with Qt at start-up.
#pragma once

#include <array>
#include <string_view>

namespace merovane::app {

inline constexpr std::string_view interface_font_family = "Open Sans";
inline constexpr std::string_view icon_font_family = "icons";

// Views draw an icon by writing its code point in the family "icons".
struct IconGlyph {
    char32_t code_point;
    // The glyph's name as the font stores it.
    std::string_view name;
};

namespace icon {
inline constexpr char32_t plus = 0x002B;
inline constexpr char32_t home = 0x2302;
inline constexpr char32_t up_dir = 0x25B4;
inline constexpr char32_t down_dir = 0x25BE;
inline constexpr char32_t cog = 0x2699;
inline constexpr char32_t attention = 0x26A0;
inline constexpr char32_t ok = 0x2713;
inline constexpr char32_t cancel = 0x2715;
inline constexpr char32_t attention_circled = 0x2757;
inline constexpr char32_t ccw = 0x27F2;
inline constexpr char32_t down_open = 0xE800; // the pick list's handle
inline constexpr char32_t docs = 0xF0C5;
inline constexpr char32_t angle_up = 0xF106;
inline constexpr char32_t angle_down = 0xF107;
inline constexpr char32_t attention_alt = 0xF12A;
inline constexpr char32_t right = 0xF178;
inline constexpr char32_t floppy = 0x1F4BE;
inline constexpr char32_t folder_open = 0x1F4C2;
inline constexpr char32_t volume_off = 0x1F507;
inline constexpr char32_t volume_up = 0x1F50A;
} // namespace icon

inline constexpr std::array<IconGlyph, 20> icon_glyphs{{
    {icon::plus, "plus"},
    {icon::home, "home"},
    {icon::up_dir, "up-dir"},
    {icon::down_dir, "down-dir"},
    {icon::cog, "cog"},
    {icon::attention, "attention"},
    {icon::ok, "ok"},
    {icon::cancel, "cancel"},
    {icon::attention_circled, "attention-circled"},
    {icon::ccw, "ccw"},
    {icon::down_open, "down-open"},
    {icon::docs, "docs"},
    {icon::angle_up, "angle-up"},
    {icon::angle_down, "angle-down"},
    {icon::attention_alt, "attention-alt"},
    {icon::right, "right"},
    {icon::floppy, "floppy"},
    {icon::folder_open, "folder-open"},
    {icon::volume_off, "volume-off"},
    {icon::volume_up, "volume-up"},
}};

// The resource paths of the built-in faces, in the order they are loaded:
// Regular, Italic, SemiBold, SemiBold Italic, then the icons.
inline constexpr std::array<std::string_view, 5> font_resources{
    ":/fonts/OpenSans-Regular.ttf",
    ":/fonts/OpenSans-Italic.ttf",
    ":/fonts/OpenSans-Semibold.ttf",
    ":/fonts/OpenSans-SemiboldItalic.ttf",
    ":/fonts/icons.ttf",
};

// Registers the built-in faces with QFontDatabase (a QGuiApplication must
// exist). A face Qt refuses is logged and skipped, so its text falls back
// to a system font. Returns how many faces were registered.
int register_fonts();

} // namespace merovane::app
