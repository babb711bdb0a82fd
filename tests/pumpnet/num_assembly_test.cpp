// Network assembly: channel, node and boundary rows; the stations' first
// step; the arrangement checks; and the system dumps of steps 1 and 9000.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "num_support.hpp"
#include "routines.hpp"
#include "rt/rt.hpp"

namespace {

using namespace pumpnet;

class Assembly : public pntest::InFolder {
protected:
    static std::string file(const char* name) {
        rt::flush_all();
        return testsupport::read_file(name);
    }
};

// Entries of a row as (column, value) for the nonzero ones.
std::string row(const Tables& t, int r) {
    std::string s;
    for (int c = 1; c <= t.neq; ++c)
        if (t.A(r, c) != 0.0) s += std::to_string(c) + ":" + std::to_string(static_cast<int>(t.A(r, c))) + " ";
    return s;
}

TEST_F(Assembly, SingleChannelRowsThenBoundariesInTableOrder) {
    Tables* t = pntest::make_tables();
    pntest::build(*t, {3}, {0});
    t->nbc = 2;
    t->bc[1] = {0, 1, 0, 0, 0, 0};  // level at the last section
    t->bc[2] = {0, 1, 1, 1, 0, 0};  // discharge at the first section
    t->V(1, 1) = 2.5;
    t->V(2, 1) = 1.25;
    CMC(*t, 1, 2);
    EXPECT_EQ(t->neq, 4);
    EXPECT_EQ(t->A(1, 1), t->tc[1][3]);
    EXPECT_EQ(t->A(1, 2), -1.0);
    EXPECT_EQ(t->A(1, 3), t->tc[2][3]);
    EXPECT_EQ(t->A(1, 4), 0.0);
    EXPECT_EQ(t->b[1], -t->tc[3][3]);
    EXPECT_EQ(t->A(2, 1), t->tc[4][3]);
    EXPECT_EQ(t->A(2, 3), t->tc[5][3]);
    EXPECT_EQ(t->A(2, 4), -1.0);
    EXPECT_EQ(t->b[2], -t->tc[6][3]);
    EXPECT_EQ(row(*t, 3), "2:1 ");
    EXPECT_EQ(t->b[3], 2.5);
    EXPECT_EQ(row(*t, 4), "3:1 ");
    EXPECT_EQ(t->b[4], 1.25);
}

// Channels 1, 2 and 3 of two sections each, all pass-through elements, one
// node; boundaries: discharge in at channel 1's first section and (third
// channel ending) at channel 3's first, level at channel 2's last.
Tables* three_channel_node(int third_flag) {
    Tables* t = pntest::make_tables();
    pntest::build(*t, {2, 4, 6}, {1, 1, 1});
    t->nj = 1;
    t->inc[1] = {0, 1, 2, 3, 0, 1, third_flag};
    t->nbc = 3;
    t->bc[1] = {0, 1, 1, 1, 0, 0};
    t->bc[2] = {0, 2, 0, 0, 0, 0};
    t->bc[3] = third_flag == 0 ? std::array<int, 6>{0, 3, 1, 1, 0, 0} : std::array<int, 6>{0, 3, 1, 0, 0, 0};
    return t;
}

TEST_F(Assembly, NodeWhoseThirdChannelEndsThere) {
    Tables* t = three_channel_node(0);
    CMC(*t, 1, 2);
    EXPECT_EQ(row(*t, 1), "1:1 2:-1 ");  // pass-through: level in = level out
    EXPECT_EQ(row(*t, 2), "3:1 4:-1 ");
    EXPECT_EQ(row(*t, 7), "4:1 7:-1 12:1 ");  // continuity
    EXPECT_EQ(row(*t, 8), "2:1 5:-1 ");       // channel 1 last = channel 2 first
    EXPECT_EQ(row(*t, 9), "5:-1 10:1 ");      // channel 3 last = channel 2 first
    EXPECT_EQ(row(*t, 10), "3:1 ");
    EXPECT_EQ(row(*t, 11), "6:1 ");
    EXPECT_EQ(row(*t, 12), "11:1 ");
}

TEST_F(Assembly, NodeWhoseThirdChannelStartsThere) {
    Tables* t = three_channel_node(1);
    CMC(*t, 1, 2);
    EXPECT_EQ(row(*t, 7), "4:1 7:-1 11:-1 ");
    EXPECT_EQ(row(*t, 8), "2:1 5:-1 ");
    EXPECT_EQ(row(*t, 9), "2:1 9:-1 ");  // channel 1 last = channel 3 first
    EXPECT_EQ(row(*t, 12), "12:1 ");
}

TEST_F(Assembly, StationsWaitForTheSecondStep) {
    Tables* t = pntest::make_tables();
    pntest::build(*t, {3}, {0});
    t->nbc = 2;
    t->bc[1] = {0, 1, 0, 0, 0, 0};
    t->bc[2] = {0, 1, 1, 1, 0, 0};
    t->V(1, 1) = 2.5;
    t->pump_flag = 1;
    t->ns = 1;
    t->station[1] = {.pumps = 1, .sump = 3, .boundary = 1, .mode = 0.0, .h = {0.0, 1.0}, .q = {0.0, 0.5}};
    CMC(*t, 1, 2);
    EXPECT_EQ(t->bc[1][kBcVariable], 0);  // step 1: as the data set gives it
    EXPECT_EQ(t->b[3], 2.5);
    LUDCMP(*t);
    CARVAR(*t, 1, 2);
    t->n = 2;
    t->V(1, 2) = 2.5;
    CMC(*t, 1, 2);
    EXPECT_EQ(t->bc[1][kBcVariable], 1);  // the running station imposes its discharge
    EXPECT_EQ(row(*t, 3), "4:1 ");
}

TEST_F(Assembly, CulvertDischargeEntersThroughItsBoundary) {
    // Channels 1, 2 (the culvert, sections 4-5) and 3 joined by nodes 1 and 2;
    // boundary 2 carries the culvert discharge at the culvert's first section.
    Tables* t = pntest::make_tables();
    pntest::build(*t, {3, 5, 8}, {0, 4, 0});
    t->nj = 2;
    t->inc[1] = {0, 1, 2, 0, 0, 1, 0};
    t->inc[2] = {0, 2, 3, 0, 0, 1, 0};
    t->nbc = 2;
    t->bc[1] = {0, 3, 0, 0, 0, 0};
    t->bc[2] = {0, 2, 1, 1, 0, 0};
    t->sec[4][kLength] = 20.0;
    t->sec[4][kWidth] = 2.0;
    t->sec[4][kSlope] = 0.001;
    t->sec[4][kBed] = 1.0;
    t->sec[5][kBed] = 1.0;
    t->sec[4][kCrest] = 1.0;
    t->H(1, 3) = 2.2;
    t->H(1, 6) = 2.1;
    t->Q(1, 3) = 100.0;
    t->V(2, 1) = -7.0;  // the series value is replaced
    ASSERT_EQ(check_network_for_steps(*t), "");
    const double q = culvert_flow(*t, 4, 5, 1, 2).discharge;
    testing::internal::CaptureStdout();
    CMC(*t, 1, 2);
    rt::flush_all();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(t->V(2, 1), q);
    EXPECT_EQ(row(*t, 12), "7:1 ");
    EXPECT_EQ(t->b[12], q);
}

TEST_F(Assembly, ArrangementChecks) {
    Tables* t = pntest::make_tables();
    pntest::build(*t, {2, 4, 6}, {0, 4, 0});
    t->nj = 2;
    t->inc[1] = {0, 1, 2, 0, 0, 1, 0};
    t->inc[2] = {0, 2, 3, 0, 0, 1, 0};
    t->nbc = 4;
    t->bc[1] = {0, 1, 1, 1, 0, 0};
    t->bc[2] = {0, 2, 1, 1, 0, 0};
    t->bc[3] = {0, 3, 0, 0, 0, 0};
    EXPECT_EQ(check_network_for_steps(*t), "");
    // A station of boundary 3 must have its sump at the last section of
    // channel 3, where boundary 3 acts; unevaluated stations are not checked.
    t->pump_flag = 1;
    t->ns = 1;
    t->station[1] = {.pumps = 1, .sump = 6, .boundary = 3, .mode = 0.0, .h = {0.0, 1.0}, .q = {0.0, 0.5}};
    EXPECT_EQ(check_network_for_steps(*t), "");
    t->station[1].sump = 5;
    EXPECT_NE(check_network_for_steps(*t).find("pumping station 1: its sump section 5 must be the last section (6) of "
                                               "channel 3, where its boundary condition 3 must act"),
              std::string::npos);
    t->pump_flag = 2;
    EXPECT_EQ(check_network_for_steps(*t), "");
    t->pump_flag = 1;
    t->station[1].sump = 6;
    t->bc[3][kBcEnd] = 1;
    EXPECT_NE(check_network_for_steps(*t).find("pumping station 1"), std::string::npos);
    t->bc[3][kBcEnd] = 0;
    t->pump_flag = 0;
    t->bc[2][kBcVariable] = 0;
    EXPECT_NE(check_network_for_steps(*t).find("culvert channel 2: boundary condition 2 must be a discharge"),
              std::string::npos);
    t->bc[2][kBcVariable] = 1;
    t->ctype[1] = 4;  // no node before it
    EXPECT_NE(check_network_for_steps(*t).find("culvert channel 1: node 0"), std::string::npos);
    t->ctype[1] = 1;
    t->last[1] = 3;  // a pass-through element of three sections
    EXPECT_NE(check_network_for_steps(*t).find("channel 1: a channel of type 1"), std::string::npos);
}

TEST_F(Assembly, NetworkSystemsFactorBitForBit) {
    // A trunk of three channels, a tributary ending at node 1 and a branch
    // starting at node 2, one of them with a flowing side weir; the solver's
    // sparse passes must give exactly the column-by-column results.
    Tables* t = pntest::make_tables(6);
    pntest::build(*t, {5, 9, 14, 18, 21}, {0, 3, 0, 0, 0});
    t->nj = 2;
    t->inc[1] = {0, 1, 2, 4, 0, 1, 0};
    t->inc[2] = {0, 2, 3, 5, 0, 1, 1};
    t->nbc = 4;
    t->bc[1] = {0, 1, 1, 1, 0, 0};
    t->bc[2] = {0, 4, 1, 1, 0, 0};
    t->bc[3] = {0, 3, 0, 0, 0, 0};
    t->bc[4] = {0, 5, 0, 0, 0, 0};
    t->sec[8][kCrest] = 1.45;
    for (int i = 1; i <= t->nt; ++i) {
        t->sec[i][kBed] = -0.001 * i;
        t->H(1, i) = 1.5 + 0.01 * (i % 7);
        t->Q(1, i) = 0.5 + 0.1 * (i % 3);
    }
    for (int n = 1; n <= 4; ++n) {
        t->V(1, n) = 1.0 + 0.2 * n;
        t->V(2, n) = 0.3;
        t->V(3, n) = 1.4;
        t->V(4, n) = 1.45;
        t->n = n;
        CMC(*t, 1, 2);
        pntest::Dense d = pntest::copy_system(*t);
        LUDCMP(*t);
        pntest::reference_lu(d);
        EXPECT_TRUE(pntest::agree(*t, d)) << "step " << n;
        CARVAR(*t, 1, 2);
        ASSERT_EQ(step_failure(*t, n), "");
    }
    EXPECT_LT(t->sec[8][kLateral], 0.0);  // the weir flowed
}

TEST_F(Assembly, DumpsOfTheFirstAndThe9000thStep) {
    // Pass-through elements read no state, so step 9000 needs no state tables.
    Tables* t = pntest::make_tables();
    pntest::build(*t, {2}, {1});
    t->nbc = 2;
    t->bc[1] = {0, 1, 0, 0, 0, 0};
    t->bc[2] = {0, 1, 1, 1, 0, 0};
    t->V(1, 1) = -1.5;
    t->V(2, 1) = 123456.0;  // does not fit F9.3
    CMC(*t, 1, 2);
    const std::string first =
        " Matrice\r\n"
        "    1.000   -1.000    0.000    0.000\r\n"
        "    0.000    0.000    1.000   -1.000\r\n"
        "    0.000    1.000    0.000    0.000\r\n"
        "    0.000    0.000    1.000    0.000\r\n"
        " Termini Noti\r\n"
        "    0.000\r\n"
        "    0.000\r\n"
        "   -1.500\r\n"
        "*********\r\n";
    EXPECT_EQ(file("RIS/IT1.txt"), first);
    EXPECT_TRUE(std::filesystem::exists("RIS/ITfin.txt"));
    EXPECT_EQ(file("RIS/ITfin.txt"), "");
    // Later steps leave both alone until step 9000 replaces the last one.
    t->n = 2;
    CMC(*t, 1, 2);
    EXPECT_EQ(file("RIS/ITfin.txt"), "");
    testsupport::write_file("RIS/ITfin.txt", "an older and much longer dump\r\nwith two records\r\n");
    t->n = 9000;
    t->V(2, 9000) = 2.0;
    CMC(*t, 1, 2);
    const std::string last = file("RIS/ITfin.txt");
    EXPECT_EQ(last.substr(0, 10), " Matrice\r\n");
    EXPECT_NE(last.find("    2.000\r\n"), std::string::npos);
    EXPECT_EQ(last.find("older"), std::string::npos);
    EXPECT_EQ(file("RIS/IT1.txt"), first);
}

}  // namespace
