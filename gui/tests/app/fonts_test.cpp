// The built-in fonts: both families register, and the icon font draws a
// glyph at every code point the views use.
#include "gui/app/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>
#include <gtest/gtest.h>

namespace merovane::app {
namespace {

QString qstr(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

TEST(Fonts, RegistersOpenSansFacesAndTheIconFamily) {
    EXPECT_EQ(register_fonts(), 5);
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(qstr(interface_font_family)));
    EXPECT_TRUE(families.contains(qstr(icon_font_family)));
    // Regular and SemiBold, each upright and italic.
    const QStringList styles = QFontDatabase::styles(qstr(interface_font_family));
    EXPECT_TRUE(QFontDatabase::italic(qstr(interface_font_family), "Italic"));
    bool semibold = false;
    for (const QString& style : styles)
        semibold = semibold || QFontDatabase::weight(qstr(interface_font_family), style) ==
                                   static_cast<int>(QFont::DemiBold);
    EXPECT_TRUE(semibold) << styles.join(", ").toStdString();
}

TEST(Fonts, IconFontHasAnOutlineForEveryCodePoint) {
    QFile file(qstr(font_resources.back()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont font(file.readAll(), 24);
    ASSERT_TRUE(font.isValid());
    EXPECT_EQ(font.familyName(), qstr(icon_font_family));
    for (const IconGlyph& g : icon_glyphs) {
        SCOPED_TRACE(std::string(g.name));
        EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(g.code_point)));
        const QString text = QString::fromUcs4(&g.code_point, 1);
        const QList<quint32> indexes = font.glyphIndexesForString(text);
        ASSERT_EQ(indexes.size(), 1);
        EXPECT_NE(indexes[0], 0U);
        EXPECT_FALSE(font.pathForGlyph(indexes[0]).isEmpty());
    }
    // A code point outside the table has no glyph.
    EXPECT_FALSE(font.supportsCharacter(static_cast<uint>('A')));
}

} // namespace
} // namespace merovane::app
