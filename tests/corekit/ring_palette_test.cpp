/*
 * Checks RingPalette's colours against fixed hex tables: each slot's base colour in light and dark
 * appearance, how fills fade with ring depth for folders and files, the neutral used for absent or
 * out-of-range slots, how depth is clamped, and which of two label colours goes on each arc. Every
 * comparison is between Rgba values built from 24-bit hex. The PrintTo overload below makes gtest
 * print a mismatched colour as #RRGGBB.
 */
#include "corekit/ring_palette.h"
#include "corekit/vellicor_theme.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace hollowmere {
// Failures print colours as #RRGGBB.
void PrintTo(Rgba c, std::ostream* os) {
    // Eight bytes hold '#', six hex digits and the terminating null; %06X zero-pads, so 0x04A9B7
    // prints as #04A9B7 rather than #4A9B7.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(c.hex()));
    *os << text;
}
} // namespace hollowmere

using namespace hollowmere;

namespace {

Rgba hex(uint32_t rgb) {
    return Rgba::fromHex(rgb);
}

// These are the only two label colours the label tests expect, and LabelsContrastWithTheirArc ties
// them to the theme.
constexpr Rgba darkLabel = Rgba::fromHex(0x1B3149);
constexpr Rgba lightLabel = Rgba::fromHex(0xF5F1EB);

} // namespace

TEST(RingPalette, SlotZeroFadesOutwardsInEveryAppearance) {
    struct Case {
        std::string name;
        bool isFile, dark;
        std::array<uint32_t, 6> rings;
    };
    // Each row lists rings 1 to 6 for slot 0: light rows grow lighter outwards (0xCA933E to
    // 0xD5B890), while dark rows grow darker (0xB9883C to 0x826130). File rows start already
    // faded.
    const std::vector<Case> cases = {
        {"light folders", false, false, {0xCA933E, 0xCC9B52, 0xCFA263, 0xD1AA74, 0xD3B284, 0xD5B890}},
        {"light files", true, false, {0xCFA467, 0xD1AC77, 0xD3B387, 0xD5BB96, 0xD7C2A5, 0xD9C8B1}},
        {"dark folders", false, true, {0xB9883C, 0xAD803A, 0xA27837, 0x966F35, 0x8B6732, 0x826130}},
        {"dark files", true, true, {0x926C34, 0x866431, 0x7B5C2F, 0x70552C, 0x664D29, 0x5D4727}},
    };
    for (const Case& c : cases) {
        for (int depth = 1; depth <= 6; ++depth) {
            // The trace names the appearance and ring, so a failure inside the 24 checks says
            // which entry differed.
            SCOPED_TRACE(c.name + ", ring " + std::to_string(depth));
            EXPECT_EQ(RingPalette::fill(0, depth, {.isFile = c.isFile, .dark = c.dark}),
                      hex(c.rings[size_t(depth - 1)]));
        }
    }
}

TEST(RingPalette, IncreasedContrastHalvesTheFading) {
    // 0xCB9748 lies exactly halfway between ring 1 (0xCA933E) and the normal ring 2 (0xCC9B52),
    // channel by channel (CA, CB, CC; 93, 97, 9B; 3E, 48, 52).
    EXPECT_EQ(RingPalette::fill(0, 2, {.increasedContrast = true}), hex(0xCB9748));
    // Ring 1 folders are unfaded either way; the outermost bucket fades by 0.24, not 0.48.
    EXPECT_EQ(RingPalette::fill(0, 1, {.increasedContrast = true}), hex(0xCA933E));
    // Only a difference from the normal outermost ring is required here, not an exact colour.
    EXPECT_NE(RingPalette::fill(0, 6, {.increasedContrast = true}), RingPalette::fill(0, 6, {}));
}

TEST(RingPalette, SlotsOutsideTheSevenAreNeutral) {
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Rgba neutral = hex(dark ? 0x373E46 : 0xC8C4BC);
        // Absent, one past the end, negative and far past the end are all treated alike.
        for (std::optional<int> slot :
             {std::optional<int>{}, std::optional<int>{7}, std::optional<int>{-1}, std::optional<int>{9}}) {
            EXPECT_EQ(RingPalette::swatch(slot, dark), neutral);
            EXPECT_EQ(RingPalette::fill(slot, 1, {.dark = dark}), neutral);
            EXPECT_EQ(RingPalette::fill(slot, 3, {.isFile = true, .dark = dark}),
                      RingPalette::fill(std::nullopt, 3, {.isFile = true, .dark = dark}));
        }
        EXPECT_NE(RingPalette::fill(std::nullopt, 3, {.isFile = true, .dark = dark}), neutral);
    }
}

TEST(RingPalette, SwatchesAreTheSlotBaseColours) {
    // Slots 4 and 6 have the same base colour in both rows, which
    // SameBaseColourFadesDifferentlyInLightAndDark relies on.
    const std::array<uint32_t, 7> light{0xCA933E, 0x2B7AD6, 0x357339, 0x04A9B7, 0x974A32, 0xAE84F2, 0x924666};
    const std::array<uint32_t, 7> dark{0xB9883C, 0x3A7BCB, 0x27762F, 0x13A5B2, 0x974A32, 0xA17ADF, 0x924666};
    for (int slot = 0; slot < RingPalette::slotCount; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(RingPalette::swatch(slot, false), hex(light[size_t(slot)]));
        EXPECT_EQ(RingPalette::swatch(slot, true), hex(dark[size_t(slot)]));
        // An unfaded ring-1 folder shows the same colour as its swatch.
        EXPECT_EQ(RingPalette::fill(slot, 1, {}), hex(light[size_t(slot)]));
        EXPECT_EQ(RingPalette::fill(slot, 1, {.dark = true}), hex(dark[size_t(slot)]));
    }
}

TEST(RingPalette, DepthIsClampedToTheSixBuckets) {
    // Slot 7 is out of range, so clamping is checked for the neutral as well as for real slots.
    for (int slot : {0, 3, 7}) {
        SCOPED_TRACE(slot);
        // Depths below 1 (0 and -4) must clamp up to ring 1, and 9 must clamp down to ring 6.
        EXPECT_EQ(RingPalette::fill(slot, 0, {.isFile = true}), RingPalette::fill(slot, 1, {.isFile = true}));
        EXPECT_EQ(RingPalette::fill(slot, -4, {.dark = true}), RingPalette::fill(slot, 1, {.dark = true}));
        EXPECT_EQ(RingPalette::fill(slot, 9, {.dark = true, .increasedContrast = true}),
                  RingPalette::fill(slot, 6, {.dark = true, .increasedContrast = true}));
    }
    // Rings 5 and 6 are distinct buckets (#D3B284, #D5B890), so the clamp is not vacuous.
    EXPECT_NE(RingPalette::fill(0, 9, {}), RingPalette::fill(0, 5, {}));
}

TEST(RingPalette, SameBaseColourFadesDifferentlyInLightAndDark) {
    for (int slot : {4, 6}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(RingPalette::swatch(slot, false), RingPalette::swatch(slot, true));
        // The base colours are equal, yet the ring-3 fills and the ring-1 file fills differ, so
        // the fade depends on the appearance and not only on the base.
        EXPECT_NE(RingPalette::fill(slot, 3, {}), RingPalette::fill(slot, 3, {.dark = true}));
        EXPECT_NE(RingPalette::fill(slot, 1, {.isFile = true}),
                  RingPalette::fill(slot, 1, {.isFile = true, .dark = true}));
    }
}

TEST(RingPalette, LabelsContrastWithTheirArc) {
    struct Case {
        std::string name;
        std::optional<int> slot;
        int depth;
        bool isFile, dark, highlighted;
        Rgba expected;
    };
    const std::vector<Case> cases = {
        {"slot 0 ring-1 folder", 0, 1, false, false, false, darkLabel},
        {"slot 1 ring-1 folder", 1, 1, false, false, false, lightLabel},
        {"slot 2 ring-1 folder", 2, 1, false, false, false, lightLabel},
        {"slot 3 ring-1 folder", 3, 1, false, false, false, darkLabel},
        {"slot 4 ring-1 folder", 4, 1, false, false, false, lightLabel},
        {"slot 5 ring-1 folder", 5, 1, false, false, false, darkLabel},
        {"slot 6 ring-1 folder", 6, 1, false, false, false, lightLabel},
        // Judged on the lightened colour: #2B7AD6 under the overlay is #669FE1.
        {"slot 1 ring-1 folder, highlighted", 1, 1, false, false, true, darkLabel},
        {"dark neutral", std::nullopt, 1, false, true, false, lightLabel},
        {"light neutral", std::nullopt, 1, false, false, false, darkLabel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The highlighted flag is the fourth argument; the rows expect the label to be chosen for
        // the arc as drawn.
        EXPECT_EQ(RingPalette::label(c.slot, c.depth, {.isFile = c.isFile, .dark = c.dark}, c.highlighted), c.expected);
    }
    // The two label colours are the theme's accent and its text colour in light appearance.
    EXPECT_EQ(darkLabel, VellicorTheme::accent.light);
    EXPECT_EQ(lightLabel, VellicorTheme::onAccent.light);
}

TEST(RingPalette, HighlightCanOnlyTurnLabelsDark) {
    // Across the table, a highlight can only lighten: light labels may turn dark, never back.
    int flips = 0;
    // The loop runs up to slotCount inclusive, so its last pass uses an out-of-range slot and
    // covers the neutral.
    for (int slot = 0; slot <= RingPalette::slotCount; ++slot) { // the last one is neutral
        for (int depth = 1; depth <= 6; ++depth) {
            for (int variant = 0; variant < 8; ++variant) {
                // The three bits of variant pick isFile (4), dark (2) and increasedContrast (1),
                // so the eight values cover every combination.
                const bool isFile = variant & 4, dark = variant & 2, contrast = variant & 1;
                const RingPalette::Look look{.isFile = isFile, .dark = dark, .increasedContrast = contrast};
                const Rgba plain = RingPalette::label(slot, depth, look, false);
                const Rgba lit = RingPalette::label(slot, depth, look, true);
                if (plain == darkLabel) {
                    EXPECT_EQ(lit, darkLabel);
                }
                // Any change is counted, whichever way it goes.
                if (plain != lit) ++flips;
            }
        }
    }
    // At least one label must flip, for example slot 1's ring-1 folder from the table above, so
    // the dark-stays-dark check is not vacuous.
    EXPECT_GT(flips, 0);
}
