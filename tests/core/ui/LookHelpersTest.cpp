/*
 * Pins down three stateless helper classes by calling them and comparing plain Qt values. Colours
 * come from hex text, from a fixed palette and from a random generator. Image addresses are
 * rewritten to name a sized variant, chosen by image type and screen scale. Fonts are asked for by
 * role, by name or by size, and the face that Qt really picked is then compared with the one
 * expected. The tests share no state and can run in any order.
 */
#include "core/ui/NSURLQVR.h"
#include "core/ui/UIColorQVR.h"
#include "core/ui/UIFontQVR.h"

#include "tests/support/QtPrinters.h"

#include <QFontInfo>

#include <gtest/gtest.h>

TEST(UIColorQVR, HexTexts) {
    struct Case {
        const char* text;
        int red, green, blue;
    };
    // The text is read as one hexadecimal number whose low 24 bits become red, green and blue. So
    // "80FF8000" loses its top byte and stays opaque, and "#abc" is 0x000ABC, giving 0, 0x0A, 0xBC
    // rather than the CSS shorthand. Reading stops at the first character that is not a hex digit:
    // "12g456" yields 0x12, which lands in blue.
    const Case cases[] = {
        {"#FF8000", 255, 128, 0},
        {"ff8000", 255, 128, 0},
        {"0xff8000", 255, 128, 0},
        {"  #ff8000", 255, 128, 0},
        {"80FF8000", 255, 128, 0},
        // Beyond 32 bits the value is the largest one; leading zeros do not count.
        {"123456789", 255, 255, 255},
        {"#100000000", 255, 255, 255},
        {"0x1FF8000FF", 255, 255, 255},
        {"0000000000FF8000", 255, 128, 0},
        {"xyz", 0, 0, 0},
        {"", 0, 0, 0},
        {"12g456", 0, 0, 0x12},
        {"#2C3134", 0x2C, 0x31, 0x34},
        {"#abc", 0, 0x0A, 0xBC},
    };
    for (const Case& c : cases) {
        const QColor color = UIColorQVR::colorFromHexString(c.text);
        EXPECT_EQ(color.red(), c.red) << c.text;
        EXPECT_EQ(color.green(), c.green) << c.text;
        EXPECT_EQ(color.blue(), c.blue) << c.text;
        EXPECT_EQ(color.alphaF(), 1.0) << c.text;
    }
    EXPECT_FLOAT_EQ(UIColorQVR::colorFromHexString("FF8000").greenF(), 128.0f / 255.0f);
}

TEST(UIColorQVR, Palette) {
    // name() gives lower-case #rrggbb without alpha, so these checks would not notice a change in
    // opacity.
    EXPECT_EQ(UIColorQVR::playerNavigationBarColor().name(), "#737373");
    EXPECT_EQ(UIColorQVR::tabBarNormalTextColor().name(), "#686868");
    EXPECT_EQ(UIColorQVR::tabBarSelectedTextColor().name(), "#ffffff");
    EXPECT_EQ(UIColorQVR::contentSliderTitleSelectedTextColor().name(), "#cdcdcd");
    EXPECT_EQ(UIColorQVR::contentSliderTitleTextColor().name(), "#cccccc");
    EXPECT_EQ(UIColorQVR::contentSliderSubtitleSelectedTextColor().name(), "#84858a");
    EXPECT_EQ(UIColorQVR::contentSliderSubtitleTextColor().name(), "#959595");
    EXPECT_EQ(UIColorQVR::QVRBackgroundColor().name(), "#2c3134");
    EXPECT_EQ(UIColorQVR::QVRSettingsBackgroundColor().name(), "#17181a");
    EXPECT_EQ(UIColorQVR::QVRSignupLinkColor().name(), "#e90800");
}

TEST(UIColorQVR, RandomColoursAreSaturatedAndBright) {
    // One draw could fall inside the bounds by chance, so the range is tested over 200 draws.
    for (int i = 0; i < 200; ++i) {
        const QColor color = UIColorQVR::randomColor();
        EXPECT_GE(color.hsvSaturationF(), 0.49f);
        EXPECT_LT(color.hsvSaturationF(), 1.0f);
        EXPECT_GE(color.valueF(), 0.49f);
        EXPECT_LT(color.valueF(), 1.0f);
    }
}

TEST(NSURLQVR, SizedVariants) {
    struct Case {
        const char* text;
        int type;
        double scale;
        const char* expected;
    };
    // The size goes in before the last dot of the file name, so "a.b.c" becomes "a.b_768x432.c".
    // Scale 2.0 doubles both sides, 192x108 to 384x216, while 3.0 falls back to the single size.
    // An unknown type such as 7 returns the address unchanged.
    const Case cases[] = {
        {"http://h.example/img/a.jpg", QVRImageTypeSmall, 2.0,
         "http://h.example/img/a_384x216.jpg"},
        {"http://h.example/img/a.jpg", QVRImageTypeSmall, 1.0,
         "http://h.example/img/a_192x108.jpg"},
        {"http://h.example/img/a.jpg", QVRImageTypeBig, 2.0, "http://h.example/img/a_1536x864.jpg"},
        {"http://h.example/img/a.jpg", QVRImageTypeBig, 1.0, "http://h.example/img/a_768x432.jpg"},
        {"http://h.example/img/a.jpg", QVRImageTypeBig, 3.0, "http://h.example/img/a_768x432.jpg"},
        {"http://h.example/img/a.jpg", QVRImageTypeSmall, 3.0,
         "http://h.example/img/a_192x108.jpg"},
        {"http://h.example/img/a.jpg", 7, 2.0, "http://h.example/img/a.jpg"},
        {"a.b.c", QVRImageTypeBig, 1.0, "a.b_768x432.c"},
        {"noextension", QVRImageTypeBig, 1.0, "noextension"},
        // Without an extension the host or the query keeps its dots.
        {"http://h.example/img/a", QVRImageTypeBig, 1.0, "http://h.example/img/a"},
        {"http://h.example", QVRImageTypeBig, 1.0, "http://h.example"},
        {"http://h.example/a.png?v=1.2", QVRImageTypeSmall, 1.0, "http://h.example/a.png?v=1.2"},
        {"http://h.example/a?v=1.2", QVRImageTypeSmall, 1.0, "http://h.example/a?v=1.2"},
        {"http://h.example/dir.d/a", QVRImageTypeSmall, 1.0, "http://h.example/dir.d/a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NSURLQVR::fallbackImageUrlWithString(c.text, c.type, c.scale).toString(),
                  QString(c.expected))
            << c.text << " type " << c.type << " scale " << c.scale;
    }
}

TEST(UIFontQVR, TitleFontsUseTheShippedSemiboldFace) {
    const QFont large = UIFontQVR::titleFontLarge();
    EXPECT_EQ(large.pixelSize(), 32);
    // QFont only holds what was asked for. QFontInfo reports the face Qt matched, so a missing
    // font file shows up here and not in the pixelSize() checks.
    const QFontInfo info(large);
    EXPECT_EQ(info.family(), "Open Sans");
    EXPECT_EQ(info.weight(), QFont::DemiBold);
    EXPECT_EQ(UIFontQVR::titleFontMedium().pixelSize(), 14);
    EXPECT_EQ(UIFontQVR::tabBarFont().pixelSize(), 12);
    // An unknown name must still give a font of the requested size.
    EXPECT_EQ(UIFontQVR::fontWithName("NoSuchFont", 10).pixelSize(), 10);
}

TEST(UIFontQVR, SystemAndLightFacesAreTheShippedOnes) {
    const QFontInfo regular(UIFontQVR::systemFontOfSize(15));
    EXPECT_EQ(regular.family(), "Open Sans");
    EXPECT_EQ(regular.weight(), QFont::Normal);
    EXPECT_EQ(regular.pixelSize(), 15);
    const QFontInfo light(UIFontQVR::fontWithName("HelveticaNeue-Light", 20));
    EXPECT_EQ(light.family(), "Open Sans");
    EXPECT_EQ(light.weight(), QFont::Light);
}
