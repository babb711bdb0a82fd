// Sub-basin derivations: cumulated areas, celerity, diffusivity and the
// residence times, with the model's single-precision exponents.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry.hpp"

using namespace rainrun;

namespace {

using Row = std::array<double, 20>;

// Fills a table the way the geometry reader does before the derivations.
SubbasinTable make_table(const std::vector<Row>& rows) {
    SubbasinTable t;
    t.resize(static_cast<int>(rows.size()));
    for (int i = 1; i <= t.count; ++i) t.rows[i] = rows[i - 1];
    t.basin_area = 0;
    for (int i = 1; i <= t.count; ++i) t.basin_area += t(i, col::area);
    for (int i = 1; i <= t.count; ++i) t(i, col::area) /= t.basin_area;
    areacum(t);
    return t;
}

//            link  zup  zdown  L     area  v1    kdeep cdiff ccel v2    cel dif b    h    D    ks  sez  p1   p2
const Row kUp1{0, 3, 180, 60, 5200, 14.2, 0.04, 35, 0.02, 1.0, 0.01, 0, 0, 4, 1.2, 0, 35, 0, 0.7, 0.3};
const Row kUp2{0, 3, 140, 60, 4300, 9.6, 0.035, 35, 0.02, 1.0, 0.01, 0, 0, 3, 1.0, 1.5, 70, 1, 0.7, 0.3};
const Row kLow{0, 0, 60, 10, 7800, 21.3, 0.03, 40, 0.02, 1.0, 0.008, 0, 0, 8, 2.0, 0, 30, 0, 0.6, 0.4};

void expect_rel(double actual, double expected, double rel = 1e-13) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel) << "expected " << expected;
}

}  // namespace

TEST(Areacum, SumsEveryLevelUpstreamIncludingReservoirLinks) {
    // 1 -> 3, 2 -> reservoir feeding 3, 4 -> 1, 3 -> outlet
    Row r1{}, r2{}, r3{}, r4{};
    r1[col::link] = 3; r1[col::area] = 1;
    r2[col::link] = -3; r2[col::area] = 2;
    r3[col::link] = 0; r3[col::area] = 3;
    r4[col::link] = 1; r4[col::area] = 4;
    const SubbasinTable t = make_table({r1, r2, r3, r4});
    EXPECT_DOUBLE_EQ(t.cumulated_area[1], 0.5);   // 1 + 4 of 10
    EXPECT_DOUBLE_EQ(t.cumulated_area[2], 0.2);
    EXPECT_DOUBLE_EQ(t.cumulated_area[3], 1.0);
    EXPECT_DOUBLE_EQ(t.cumulated_area[4], 0.4);
}

TEST(Natur, GeomorphologicalRuleUsesSinglePrecisionExponents) {
    SubbasinTable t = make_table({kUp1, kUp2, kLow});
    EXPECT_DOUBLE_EQ(t.basin_area, 45.099999999999994);
    natur(t, 1, 1, "geom");
    // 1.5 * 1.0 * 14.2^(-0.15000000596046448); with -0.15 exactly it would be 1.00750684959...
    expect_rel(t(1, col::celerity), 1.0075068336577309);
    expect_rel(t(1, col::diffusivity), 0.8731725891700334);
    expect_rel(t(1, col::surface_time), 22022.33250620348);
    expect_rel(t(1, col::deep_time), 95.92628149514333);  // hours until the reader converts it
}

TEST(Natur, GeomorphologicalRuleWithoutUpstreamAreaUsesMeanSubbasin) {
    Row zero = kUp1;
    zero[col::area] = 0;
    zero[col::cel_coeff] = 2.0;
    SubbasinTable t = make_table({zero, kUp2, kLow});
    t.basin_area = 45.1;  // as if the areas had summed to it
    natur(t, 1, 1, "geom");
    expect_rel(t(1, col::celerity), 1.5 * 2.0 * std::pow(45.1 / 3 / 100, static_cast<double>(-0.15f)));
    EXPECT_EQ(t(1, col::surface_time), 0.0);
}

TEST(Natur, HydraulicRuleRectangleAndPipe) {
    SubbasinTable t = make_table({kUp1, kUp2, kLow});
    natur(t, 2, 3, "geom");
    expect_rel(t(3, col::celerity), 2.625549785483368);
    expect_rel(t(3, col::diffusivity), 218.44574540731142);
    EXPECT_EQ(t(3, col::depth), 2.0);
    // A pipe's celerity comes from its diameter, which then stands in for the depth.
    natur(t, 2, 2, "geom");
    expect_rel(t(2, col::celerity), 4.965118778552361);
    expect_rel(t(2, col::diffusivity), 106.75005532957553);
    EXPECT_EQ(t(2, col::depth), 1.5);
}

TEST(Natur, GivenValuesAreKeptAndPipeDepthStays) {
    Row given = kUp2;
    given[col::celerity] = 1.25;
    given[col::diffusivity] = 300;
    Row given_cel = kUp2;
    given_cel[col::celerity] = 1.25;
    SubbasinTable t = make_table({given, given_cel, kLow});
    natur(t, 2, 1, "geom");
    EXPECT_EQ(t(1, col::celerity), 1.25);
    EXPECT_EQ(t(1, col::diffusivity), 300);
    natur(t, 2, 2, "geom");
    EXPECT_EQ(t(2, col::depth), 1.0);  // celerity given: depth as read
    const double slope = (140.0 - 60.0) / 4300;
    expect_rel(t(2, col::diffusivity), 1.25 * static_cast<double>(0.8f) * 1.0 / (3 * slope));
}

TEST(Natur, ZeroHillslopeVelocityGivesZeroResidenceTime) {
    Row still = kUp1;
    still[col::weight1] = 0;
    still[col::weight2] = 0;
    SubbasinTable t = make_table({still, kUp2, kLow});
    natur(t, 1, 1, "geom");
    EXPECT_EQ(t(1, col::surface_time), 0.0);
}
