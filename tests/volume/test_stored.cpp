// The reference maps compiled into the programs are the ones the functions compute, bit
// for bit, and they serve only the grid and adaptation they were computed for.
#include <gtest/gtest.h>

#include "colorimetry/colorimetry.h"
#include "volume/volume.h"

TEST(StoredMaps, AreTheComputedMaps)
{
    const VolumeOptions o;
    CylinderMap optimal, pointer;
    ASSERT_TRUE(stored_reference_map(optimal_reference_key, o, optimal));
    ASSERT_TRUE(stored_reference_map(pointer_reference_key, o, pointer));
    set_selection("D50", 2);
    prepare_selection();
    const CylinderMap computed[2] = {optimal_map(optimal_from_tables(), o), pointer_map(o)};
    set_selection("D65", 2);
    prepare_selection();
    const CylinderMap* stored[2] = {&optimal, &pointer};
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k ? "pointer" : "optimal");
        EXPECT_EQ(stored[k]->lightness_cells, computed[k].lightness_cells);
        EXPECT_EQ(stored[k]->hue_cells, computed[k].hue_cells);
        EXPECT_EQ(stored[k]->first, computed[k].first);
        EXPECT_EQ(stored[k]->chroma, computed[k].chroma); // doubles compared exactly
    }
}

TEST(StoredMaps, OnlyForTheirGridAndAdaptation)
{
    CylinderMap m;
    VolumeOptions o;
    o.adaptation = Adaptation::none;
    EXPECT_FALSE(stored_reference_map(optimal_reference_key, o, m));
    o = VolumeOptions{};
    o.hue_start = 0.5;
    EXPECT_FALSE(stored_reference_map(pointer_reference_key, o, m));
    o = VolumeOptions{};
    o.lightness_cells = 50;
    EXPECT_FALSE(stored_reference_map(optimal_reference_key, o, m));
    EXPECT_FALSE(stored_reference_map("srgb", VolumeOptions{}, m));
}
