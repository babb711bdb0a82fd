// Rounding of F and E fields against an independent oracle: the exact
// decimal expansion of the binary value (glibc prints it exactly), rounded by
// hand, ties away from zero.
#include <rt/rt.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Decimal digits of |x| (exact for the magnitudes used here): integer part, fraction.
void expansion(double x, std::string& ip, std::string& fp) {
    static char buf[512];
    std::snprintf(buf, sizeof buf, "%.200f", std::fabs(x));
    std::string s = buf;
    auto dot = s.find('.');
    ip = s.substr(0, dot);
    fp = s.substr(dot + 1);
}

// Adds one to the last digit of a decimal string; returns the carry-extended string.
std::string bump(std::string s) {
    int i = static_cast<int>(s.size()) - 1;
    while (i >= 0 && s[i] == '9') s[i--] = '0';
    if (i < 0) return "1" + s;
    ++s[i];
    return s;
}

std::string fit_right(const std::string& s, int w) {
    if (static_cast<int>(s.size()) > w) return std::string(w, '*');
    return std::string(w - s.size(), ' ') + s;
}

std::string oracle_F(double x, int w, int d) {
    std::string ip, fp;
    expansion(x, ip, fp);
    std::string digits = ip + fp.substr(0, d);
    if (fp[d] >= '5') digits = bump(digits);  // exact expansion: '5...' is at or above the tie
    std::string i = digits.substr(0, digits.size() - d), f = digits.substr(digits.size() - d);
    std::string s = i + "." + f;
    if (x < 0) s = "-" + s;
    if (static_cast<int>(s.size()) > w && i == "0" && d > 0) s.erase(s.find('0'), 1);
    return fit_right(s, w);
}

std::string oracle_E(double x, int w, int d) {
    std::string ip, fp;
    expansion(x, ip, fp);
    std::string all = ip + fp;
    auto first = all.find_first_not_of('0');
    int ex = static_cast<int>(ip.size()) - static_cast<int>(first);  // 0.d1d2... * 10^ex
    std::string digits = all.substr(first, d);
    if (all[first + d] >= '5') {
        digits = bump(digits);
        if (digits.size() > static_cast<std::size_t>(d)) {
            digits.pop_back();
            ++ex;
        }
    }
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", ex < 0 ? '-' : '+', std::abs(ex));
    std::string body = "." + digits + e;
    if (x < 0) body = "-" + body;
    if (static_cast<int>(body.size()) + 1 <= w) body.insert(x < 0 ? 1 : 0, "0");
    return fit_right(body, w);
}

TEST(Rounding, FixedAndExponentFieldsMatchExactDecimalRounding) {
    std::mt19937_64 gen(12345);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-12, 14), dec(0, 9), den(1, 12);
    for (int n = 0; n < 30000; ++n) {
        double x;
        switch (n % 3) {
            case 0: x = mant(gen) * std::pow(10.0, scale(gen)); break;
            case 1: x = double(float(mant(gen) * std::pow(10.0, scale(gen)))); break;
            default:  // exact binary fractions: many decimal ties
                x = std::ldexp(std::round(mant(gen) * 1e6), -den(gen));
        }
        int d = dec(gen);
        int w = d + 2 + static_cast<int>(gen() % 16);
        ASSERT_EQ(rt::edit::F(x, w, d), oracle_F(x, w, d)) << x << " F" << w << "." << d;
        if (x != 0) {
            int ed = 1 + d;
            int ew = ed + 6 + static_cast<int>(gen() % 3);
            ASSERT_EQ(rt::edit::E(x, ew, ed), oracle_E(x, ew, ed)) << x << " E" << ew << "." << ed;
        }
    }
}

TEST(Rounding, FreeFormDigitsMatchExactDecimalRounding) {
    // The general form is the F field above and one more digit in the exponent form.
    std::mt19937_64 gen(777);
    std::uniform_real_distribution<double> mant(0.1, 1.0);
    std::uniform_int_distribution<int> scale(-1, 14);
    for (int n = 0; n < 10000; ++n) {
        double x = mant(gen) * std::pow(10.0, scale(gen));
        if (n % 2) x = -x;
        std::string got = rt::edit::list(x);
        ASSERT_EQ(got.size(), 24u);
        std::string ip, fp;
        expansion(x, ip, fp);
        int k = ip == "0" ? 0 : static_cast<int>(ip.size());
        std::string want = oracle_F(x, 19, 15 - k);
        // Only where rounding did not carry into a new digit (that case is in the golden tables).
        bool same_digits = k == 0 || want.find('.') - want.find_first_not_of(" -") == static_cast<std::size_t>(k);
        if (want.find('*') == std::string::npos && std::fabs(std::stod(want)) >= 0.1 && same_digits) {
            ASSERT_EQ(got, want + "     ") << x;
        }
    }
}

}  // namespace
