// Section geometry, the steady backwater profile and the crest relation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "routines.hpp"
#include "rt/rt.hpp"
#include "support.hpp"
#include "support/workdir.hpp"

namespace {

using cftest::ChannelData;

TEST(Ar, TrapezoidRectangleAndDry) {
    struct Case {
        float y, b, m, area, radius;
    } cases[] = {
        {2.0f, 5.0f, 1.5f, 16.0f, 16.0f / (5.0f + 4.0f * std::sqrt(3.25f))},
        {2.0f, 5.0f, 0.0f, 10.0f, 10.0f / 9.0f},  // rectangle: P = b + 2y
        {0.0f, 5.0f, 1.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const chanflow::Section s = chanflow::AR(c.y, c.b, c.m);
        EXPECT_FLOAT_EQ(s.area, c.area) << c.y << " " << c.m;
        EXPECT_FLOAT_EQ(s.radius, c.radius) << c.y << " " << c.m;
    }
    EXPECT_NEAR(chanflow::AR(2.0f, 5.0f, 1.5f).radius, 1.3103f, 1e-4f);
}

TEST(Perm, HorizontalWithoutFlowAndLevelKeptOverAShortReach) {
    // No discharge: each correction halves the distance to the downstream
    // level, so the profile is flat within the tolerance.
    chanflow::Network net = cftest::build({{6, 200.0f, 4.0f, 1.5f, -0.5f, 0.05f}}, {}, {}, 0, 60.0f);
    net.L[4] = 0.0f;  // a reach of length 0 passes its level on unchanged
    net.H(1, 6) = 1.0f;
    chanflow::PERM(net, 1, 6);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(net.H(1, i), 1.0f, 2e-4f) << i;
        EXPECT_EQ(net.Q(1, i), 0.0f);
    }
    EXPECT_EQ(net.H(1, 3), net.H(1, 4));
}

TEST(Perm, UniformFlowGivesNormalDepthUpstream) {
    const double yn = cftest::normal_depth(5.0, 5.0, 1.5, 1.3, 1e-4);
    chanflow::Network net = cftest::build({{11, 100.0f, 5.0f, 1.5f, 0.0f, 0.01f}}, {}, {}, 0, 60.0f);
    net.Q(1, 11) = 5.0f;
    net.H(1, 11) = net.z[11] + static_cast<float>(yn);
    chanflow::PERM(net, 1, 11);
    for (int i = 1; i <= 11; ++i) {
        EXPECT_NEAR(net.H(1, i) - net.z[i], yn, 2e-3) << "section " << i;
        EXPECT_FLOAT_EQ(net.Q(1, i), 5.0f);
    }
}

TEST(Perm, DischargeFallsUpstreamByInflows) {
    chanflow::Network net = cftest::build({{4, 100.0f, 5.0f, 1.5f, 0.0f, 0.0f, 1.3f, 0.001f}}, {}, {}, 0, 60.0f);
    net.P[3] = 0.5f;
    net.Q(1, 4) = 2.0f;
    net.H(1, 4) = 2.0f;
    chanflow::PERM(net, 1, 4);
    EXPECT_NEAR(net.Q(1, 3), 1.9f, 1e-6f);  // reach 3-4: distributed inflow only
    EXPECT_NEAR(net.Q(1, 2), 1.3f, 1e-6f);  // reach 2-3: and the point inflow of section 3
    EXPECT_NEAR(net.Q(1, 1), 1.2f, 1e-6f);
}

// What the routine writes to the report, captured in a scratch file.
std::string report_of(const std::function<void()>& write) {
    const testsupport::Workdir dir;
    rt::open(chanflow::kReportUnit, (dir / "report.RIS").string());
    write();
    rt::close(chanflow::kReportUnit);
    return dir.read("report.RIS");
}

std::string sp(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Three trunk channels of three sections joined at nodes 1 and 2, and a
// tributary (channel 4) at node 2; node 1 has no third channel.
chanflow::Network trunk_and_tributary() {
    std::vector<ChannelData> ch;
    for (int r = 0; r < 3; ++r) ch.push_back({3, 100.0f, 5.0f, 1.5f, -0.02f * static_cast<float>(r), 0.01f});
    ch.push_back({3, 100.0f, 3.0f, 1.0f, 0.5f, 0.05f, 1.3f, 0.001f});
    chanflow::Network net = cftest::build(ch, {{{1, 2, 0}, {0, 1, 0}}, {{2, 3, 4}, {0, 1, 0}}}, {}, 0, 60.0f);
    net.ntronco = 3;
    net.P[1] = 2.0f;
    net.h_down = 1.2f;
    return net;
}

TEST(Proper, TributaryStartsFromTheTrunkLevelBelowItsNode) {
    chanflow::Network net = trunk_and_tributary();
    const std::string ris = report_of([&] { chanflow::PROPER(net, 3); });
    EXPECT_EQ(net.H(1, 9), 1.2f);
    EXPECT_EQ(net.Q(1, 9), 2.0f);  // the tributary's inflow is not added to the trunk
    EXPECT_EQ(net.Q(1, 1), 2.0f);
    EXPECT_GT(net.H(1, 1), net.H(1, 4));
    // The cursor passes node 1 and takes the first section of channel 3.
    EXPECT_EQ(net.H(1, 12), net.H(1, 7));
    EXPECT_NE(net.H(1, 7), net.H(1, 4));
    EXPECT_FLOAT_EQ(net.Q(1, 12), 0.2f);
    EXPECT_FLOAT_EQ(net.Q(1, 11), 0.1f);
    EXPECT_EQ(net.Q(1, 10), 0.0f);
    EXPECT_GT(net.H(1, 10), net.H(1, 12));
    EXPECT_NE(ris.find("\r\n\r\n\r\n" + sp(60) + "CANALE   4\r\n"), std::string::npos) << ris;
    EXPECT_EQ(ris.find("CANALE   3"), std::string::npos);

    // Without nodes only the trunk is computed, and nothing is listed.
    chanflow::Network alone = trunk_and_tributary();
    alone.nj = 0;
    for (int i = 10; i <= 12; ++i) alone.z[i] -= 1.0f;  // beds below the level 0 the channel keeps
    EXPECT_EQ(report_of([&] { chanflow::PROPER(alone, 3); }), "");
    EXPECT_EQ(alone.H(1, 4), net.H(1, 4));
    for (int i = 10; i <= 12; ++i) EXPECT_EQ(alone.H(1, i) + alone.Q(1, i), 0.0f) << i;
}

// The trunk's channels are one run: a point inflow at the first section of
// channel 3, below node 2, is carried from there down only, and the
// tributary's own inflow never reaches the trunk.
TEST(Proper, TrunkSectionsCarryTheInflowsOfEveryTrunkSectionAboveThem) {
    chanflow::Network net = trunk_and_tributary();
    net.P[7] = 0.5f;
    net.q[5] = 0.001f;  // 0.1 m3/s along the reach ending at section 5
    report_of([&] { chanflow::PROPER(net, 3); });
    const float expected[] = {2.0f, 2.0f, 2.0f, 2.0f, 2.1f, 2.1f, 2.6f, 2.6f, 2.6f};
    for (int i = 1; i <= 9; ++i) EXPECT_NEAR(net.Q(1, i), expected[i - 1], 1e-6f) << "section " << i;
    EXPECT_FLOAT_EQ(net.Q(1, 12), 0.2f);
}

TEST(ProperDeathTest, ComputedStateBelowABedStops) {
    // The tributary left at level 0 lies below its beds of 0.5 m.
    chanflow::Network alone = trunk_and_tributary();
    alone.nj = 0;
    EXPECT_EXIT(report_of([&] { chanflow::PROPER(alone, 3); }), testing::ExitedWithCode(1),
                "^Program: computed initial level of section 10, 0.000 m, is below its bed 0.500 m; the initial "
                "state must then be given in the data set \\(initial-state switch 1\\)\n$");
    // The tributary's own profile starts from the trunk's level at its node.
    chanflow::Network net = trunk_and_tributary();
    for (int i = 10; i <= 12; ++i) net.z[i] += 1.0f;
    EXPECT_EXIT(report_of([&] { chanflow::PROPER(net, 3); }), testing::ExitedWithCode(1),
                "^Program: initial level of section 12 in the steady profile, 1.209 m, is not above its bed 1.400 m; "
                "the initial state must then be given in the data set \\(initial-state switch 1\\)\n$");
}

TEST(Proper, ListingsOfTheTrunkAndOfTheStateReadFromTheDataSet) {
    chanflow::Network net = cftest::build({{2, 100.0f, 5.0f, 1.5f, 0.0f, 0.01f}, {1, 0.0f, 3.0f, 1.0f, -0.5f}}, {},
                                          {}, 0, 60.0f);
    net.ntronco = 1;
    net.initial_switch = 1;
    net.P[1] = 2.0f;
    net.q[2] = 0.00125f;
    const float h[] = {1.5f, 1.25f, 0.75f}, q[] = {2.0f, 2.125f, -0.5f};
    for (int i = 1; i <= 3; ++i) {
        net.H(1, i) = h[i - 1];
        net.Q(1, i) = q[i - 1];
    }
    const std::string ris = report_of([&] {
        chanflow::TRACE(net);
        chanflow::PROPER(net, 3);
    });
    EXPECT_EQ(net.H(1, 2), 1.25f);  // used as read
    const std::string titles =
        "\r\n\r\n" + sp(31) + "QUOTE DEL" + sp(20) + "VALORI DEL" + sp(20) + "VALORI DI\r\n" + sp(5) + "SEZIONE" +
        sp(18) + "PELO LIBERO" + sp(21) + "TIRANTE" + sp(22) + "PORTATA\r\n" + sp(33) + "(MSM)" + sp(25) + "(M)" +
        sp(25) + "(MC/S)\r\n\r\n\r\n";
    const std::string stars = sp(43) + std::string(45, '*') + "\r\n";
    const std::string empty_box = sp(43) + "*" + sp(43) + "*\r\n";
    const std::string expect =
        "1" + sp(55) + "CANALE PRINCIPALE\r\n\r\n\r\n" +
        sp(9) + "SEZIONE" + sp(4) + "LUNGHEZZA" + sp(7) + "LARGHEZZA" + sp(7) + "PENDENZA" + sp(6) + "QUOTA DEL" +
        sp(6) + "PORTATA" + sp(8) + "GAMMA\r\n" +
        sp(21) + "TRONCO" + sp(9) + "LARGH.CUN" + sp(8) + "SCARPA" + sp(10) + "FONDO" + sp(6) + "CONTINUA" +
        sp(8) + "PUNTUALE" + sp(9) + "BAZIN\r\n\r\n\r\n" +
        sp(10) + "  1          0.000          5.000          1.500          0.000        0.00000          2.000"
                 "          1.300\r\n" +
        sp(10) + "  2        100.000          5.000          1.500         -0.010        0.00125          0.000"
                 "          1.300\r\n" +
        "1\r\n\r\n\r\n\r\n" + stars + empty_box + sp(43) + "*" + sp(4) + " CARATTERISTICHE INIZIALI DEL MOTO " +
        sp(4) + "*\r\n" + empty_box + stars + "\r\n\r\n\r\n\r\n" + sp(55) + "CANALE PRINCIPALE\r\n" + titles +
        sp(7) + "  1" + sp(20) + "     1.500" + sp(20) + "     1.500" + sp(20) + "     2.000\r\n" +
        sp(7) + "  2" + sp(20) + "     1.250" + sp(20) + "     1.260" + sp(20) + "     2.125\r\n" +
        "\r\n\r\n\r\n" + sp(60) + "CANALE   2\r\n" + titles +
        sp(7) + "  3" + sp(20) + "     0.750" + sp(20) + "     1.250" + sp(20) + "    -0.500\r\n";
    EXPECT_EQ(ris, expect);
}

// Chanflow's largest network, 1000 sections and 101 channels here: section
// numbers of four digits and channel numbers of three take the blank before
// their fields, so every column stays where it is.
TEST(Proper, ListingsOfTheLargestNetworkKeepTheirColumns) {
    std::vector<ChannelData> ch(101, ChannelData{1, 0.0f});
    ch[0].sections = 900;
    chanflow::Network net = cftest::build(ch, {}, {}, 0, 60.0f);
    net.initial_switch = 1;
    for (int i = 1; i <= net.nt; ++i) net.H(1, i) = 1.0f;
    net.nprint = 2;
    net.print = {0, 999, 1000};
    const std::string ris = report_of([&] {
        chanflow::TRACE(net);  // the whole network is the trunk
        net.ntronco = 1;
        chanflow::PROPER(net, 3);
        const testsupport::Workdir dir;
        rt::open(chanflow::kPlotUnit, (dir / "t.PLO").string());
        chanflow::STAMPA(net, 1, 3);
    });
    const std::string geometry =
        "          0.000          5.000          1.500          0.000        0.00000          0.000          1.300\r\n";
    EXPECT_NE(ris.find("\r\n" + sp(10) + "999" + geometry), std::string::npos);
    EXPECT_NE(ris.find("\r\n" + sp(9) + "1000" + geometry), std::string::npos);
    for (const char* channel : {"CANALE  99\r\n", "CANALE 100\r\n", "CANALE 101\r\n"})
        EXPECT_NE(ris.find("\r\n" + sp(60) + channel), std::string::npos) << channel;
    const std::string state = sp(20) + "     1.000" + sp(20) + "     1.000" + sp(20) + "     0.000\r\n";
    EXPECT_NE(ris.find("\r\n" + sp(7) + "999" + state), std::string::npos);
    EXPECT_NE(ris.find("\r\n" + sp(6) + "1000" + state), std::string::npos);
    // The heading of section 1000 moves its text one column left; the
    // minutes of the time step keep their columns.
    EXPECT_NE(ris.find("\r\n" + sp(54) + "SEZIONE NUMERO999 DT (MINUTI)=   1\r\n"), std::string::npos);
    EXPECT_NE(ris.find("\r\n" + sp(53) + "SEZIONE NUMERO1000 DT (MINUTI)=   1\r\n"), std::string::npos);
}

// Crest element of two sections, state at time level 1.
chanflow::Network crest(float z_first, float z_last, float h_first, float h_last, float q) {
    chanflow::Network net = cftest::build({{2, 10.0f, 4.0f, 1.5f, 0.0f, 0.0f, 1.3f, 0.0f, 1}}, {}, {}, 1, 60.0f);
    net.z[1] = z_first;
    net.z[2] = z_last;
    net.H(1, 1) = h_first;
    net.H(1, 2) = h_last;
    net.Q(1, 1) = q;
    net.Q(1, 2) = q;
    return net;
}

float critical_head(float q, float w) { return 1.5f * std::pow(q * q / (w * w * 9.81f), 0.33333334f); }

TEST(Coeff2, FreeDropActsOnTheFirstSection) {
    const chanflow::Network net = crest(0.0f, -1.0f, 1.0f, -0.5f, 2.0f);
    const float w = (1.5f * 1.0f + 4.0f) * 1.0f / 1.0f;
    const auto c = chanflow::COEFF2(net, 2, 1);
    EXPECT_EQ(c[0], 1.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[2], -1.5f / std::pow(w * w * 9.81f * 2.0f, 0.33333334f));
    EXPECT_EQ(c[3], 0.0f);
    EXPECT_EQ(c[4], 0.0f);
    // At the known discharge the relation gives the crest plus the critical head.
    EXPECT_NEAR(c[4] - c[2] * 2.0f, critical_head(2.0f, w), 1e-6f);
}

TEST(Coeff2, SillOrEqualBedsActOnTheLastSection) {
    for (float z_first : {-1.0f, 0.0f}) {
        const chanflow::Network net = crest(z_first, 0.0f, -0.5f, 1.0f, 2.0f);
        const auto c = chanflow::COEFF2(net, 2, 1);
        EXPECT_EQ(c[0], 0.0f);
        EXPECT_EQ(c[1], 1.0f);
        EXPECT_EQ(c[2], 0.0f);
        EXPECT_LT(c[3], 0.0f);
        EXPECT_EQ(c[4], 0.0f);
    }
}

TEST(Coeff2, DrownedFromTheCriticalHeadUp) {
    const float q = 2.0f;
    const float w = 5.5f;  // y = 1 over the crest
    const float ec = critical_head(q, w);
    for (float above : {ec, ec + 0.1f}) {  // tail level exactly at crest + Ec drowns it
        const chanflow::Network net = crest(0.0f, -1.0f, 1.0f, 0.0f + above, q);
        const auto c = chanflow::COEFF2(net, 2, 1);
        EXPECT_EQ(c, (std::array<float, 5>{1.0f, -1.0f, 0.0f, 0.0f, 0.0f})) << above;
    }
    const chanflow::Network free = crest(0.0f, -1.0f, 1.0f, std::nextafter(ec, 0.0f), q);
    EXPECT_EQ(chanflow::COEFF2(free, 2, 1)[1], 0.0f);
}

TEST(Coeff2, NoDischargeUsesTheMinimumAndRectangleUsesItsWidth) {
    chanflow::Network net = crest(0.0f, -1.0f, 0.5f, -2.0f, 0.0f);
    net.m[1] = 0.0f;
    const auto c = chanflow::COEFF2(net, 2, 1);  // Ec = 0 but the tail is below the crest: free
    EXPECT_FLOAT_EQ(c[2], -1.5f / std::pow(4.0f * 4.0f * 9.81f * 1.0e-4f, 0.33333334f));
    net.H(1, 2) = 0.0f;  // tail at the crest: drowned, since Ec = 0
    EXPECT_EQ(chanflow::COEFF2(net, 2, 1)[1], -1.0f);
}

}  // namespace
