// Field editing: every number is rounded on its exact binary value, exact
// decimal ties away from zero (std::to_chars rounds them to even, so a tie is
// detected first and the next value up is formatted instead).
#include "internal.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace rt {
namespace detail {
namespace {

// Every entry is exactly representable; put_F indexes it by the field width to reject values too
// large for the field before producing any digits.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a (finite, >= 0) = m * 2^e exactly.
inline void split(double a, std::uint64_t& m, int& e) {
    auto bits = std::bit_cast<std::uint64_t>(a);
    // The 11 biased exponent bits; the low 52 bits are the stored fraction.
    int be = static_cast<int>((bits >> 52) & 0x7ff);
    m = bits & ((std::uint64_t{1} << 52) - 1);
    // Subnormals have no hidden bit, and -1074 is the exponent of their least significant bit.
    if (be == 0) {
        e = -1074;
    } else {
        m |= std::uint64_t{1} << 52;
        // Removing the bias 1023 and the 52 fraction bits: 1.0 has be = 1023 and m = 2^52, so e =
        // -52 and m * 2^e = 1.
        e = be - 1075;
    }
}

// Is a (> 0, finite) exactly halfway between two multiples of 10^-k?
bool is_tie(double a, int k) {
    // Zero is also excluded because the trailing-zero count below is undefined for m = 0.
    if (a == 0) return false;
    std::uint64_t m;
    int e;
    split(a, m, e);
    // With m odd, a * 10^k = m * 5^k * 2^(e+k) is an odd number over two exactly when e + k = -1;
    // 0.125 = 1 * 2^-3 is a tie at k = 2 (12.5).
    int tz = __builtin_ctzll(m);
    m >>= tz;
    e += tz;
    if (k >= 0) return e == -(k + 1);
    int kk = -k;
    // For k < 0, a / 10^kk = m * 2^(e-kk) / 5^kk is half an odd integer only when e = kk - 1 and
    // 5^kk divides m, as 25 at k = -1 (2.5); 5^27 is the largest power of five in 64 bits.
    if (e != kk - 1 || kk > 27) return false;
    std::uint64_t p5 = 1;
    for (int i = 0; i < kk; ++i) {
        // Once 5^i exceeds the odd, nonzero m, 5^kk cannot divide it.
        if (p5 > m) return false;
        p5 *= 5;
    }
    return m % p5 == 0;
}

void stars(std::string& out, int w) {
    if (w > 0) out.append(static_cast<std::size_t>(w), '*');
}

// Right-justifies n characters in w columns; text wider than the field becomes asterisks, and w <=
// 0 writes nothing.
void right(std::string& out, const char* s, std::size_t n, int w) {
    if (static_cast<int>(n) > w) return stars(out, w);
    out.append(static_cast<std::size_t>(w) - n, ' ');
    out.append(s, n);
}

void nonfinite(std::string& out, double x, int w) {
    const char* s = std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
    std::size_t n = std::strlen(s);
    // An infinity too wide for the long spelling tries the short one, and anything still too wide
    // becomes asterisks: -Infinity in three columns gives ***.
    if (static_cast<int>(n) > w && std::isinf(x)) {
        s = x < 0 ? "-Inf" : "Inf";
        n = std::strlen(s);
    }
    right(out, s, n, w);
}

// 10^19 is the largest power of ten below 2^64, which bounds k in scaled and p in sci.
constexpr std::uint64_t kPow10u[] = {1ULL,
                                     10ULL,
                                     100ULL,
                                     1000ULL,
                                     10000ULL,
                                     100000ULL,
                                     1000000ULL,
                                     10000000ULL,
                                     100000000ULL,
                                     1000000000ULL,
                                     10000000000ULL,
                                     100000000000ULL,
                                     1000000000000ULL,
                                     10000000000000ULL,
                                     100000000000000ULL,
                                     1000000000000000ULL,
                                     10000000000000000ULL,
                                     100000000000000000ULL,
                                     1000000000000000000ULL,
                                     10000000000000000000ULL};

using u128 = unsigned __int128;

// q = a * 10^k rounded to an integer on the exact binary value, ties away
// from zero, in integer arithmetic (the usual case, and much faster than
// std::to_chars with a precision). False when out of its range.
bool scaled(double a, int k, std::uint64_t& q) {
    if (k < -19 || k > 19) return false;
    std::uint64_t m;
    int e;
    split(a, m, e);
    u128 n;
    if (k >= 0) {
        n = static_cast<u128>(m) * kPow10u[k];  // < 2^117
        if (e >= 0) {
            // m * 10^k < 2^117, so a shift of up to 10 still fits in 128 bits; larger e is
            // refused.
            if (e > 10) return false;
            n <<= e;
        } else {
            int s = -e;
            // With n < 2^117, a shift of 118 or more leaves less than one half.
            if (s >= 118) {
                n = 0;  // below one half
            } else {
                u128 whole = n >> s;
                u128 rest = n - (whole << s);
                // Half up on the exact remainder, which for a >= 0 is ties away from zero: 2.5 is
                // m = 5 * 2^50, e = -51, so whole = 2, rest = 2^50 equals the half and n becomes
                // 3.
                n = whole + (rest >= (static_cast<u128>(1) << (s - 1)) ? 1 : 0);
            }
        }
    } else {
        u128 p = kPow10u[-k];
        if (e >= 0) {
            if (e > 60) return false;
            u128 v = static_cast<u128>(m) << e;
            n = v / p;
            if (2 * (v - n * p) >= p) ++n;
        } else {
            int s = -e;
            // Here a < 2^53 * 2^-54 = 1/2, and the division by at least 10 keeps the result below
            // one half.
            if (s >= 54) {
                n = 0;  // below a tenth
            } else {
                // p < 2^64 and s < 54, so p * 2^s stays below 2^118.
                u128 den = p << s;
                n = m / den;
                if (2 * (m - n * den) >= den) ++n;
            }
        }
    }
    // A result needing 64 bits or more sends the caller to the std::to_chars path.
    if (n >> 64) return false;
    q = static_cast<std::uint64_t>(n);
    return true;
}

int read_exponent(const char* buf, const char* end) {
    // Precondition: scientific std::to_chars output, which always has an 'e'; std::from_chars
    // rejects a leading '+', so it is skipped.
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    int exp10 = 0;
    std::from_chars(e[1] == '+' ? e + 2 : e + 1, end, exp10);
    return exp10;
}

// Adds one to the last digit of [b, e) (a point is passed over); true when
// the carry runs out of the front (all digits have become 0).
bool increment(char* b, char* e) {
    // Turns trailing 9s into 0s until a digit can be raised: 1.99 becomes 2.00, while 9.9 becomes
    // 0.0 and returns true.
    for (char* q = e; q-- > b;) {
        if (*q == '.') continue;
        if (*q != '9') {
            ++*q;
            return false;
        }
        *q = '0';
    }
    return true;
}

// Scientific digits of a rounded to p+1 significant digits; the digits
// (without a point) go to dig, the decimal exponent is returned.
int sci(double a, int p, char* dig) {
    if (p <= 18) {
        int ex;
        // frexp puts a in [2^(ex-1), 2^ex), so (ex - 1) * log10(2) bounds log10(a) from below.
        std::frexp(a, &ex);
        // floor(log10(a)), or one less
        int e10 = static_cast<int>(std::floor((ex - 1) * 0.30102999566398120));
        // q must land in [10^p, 10^(p+1)); a q too small means e10 was too large, too large means
        // too small. For 123.456 with p = 2: ex = 7 gives e10 = 1, q = 1235 is too large, so e10 =
        // 2 and q = 123.
        for (int tries = 0; tries < 4; ++tries) {
            std::uint64_t q;
            if (!scaled(a, p - e10, q)) break;
            if (q < kPow10u[p]) { --e10; continue; }
            if (p + 1 <= 19 && q >= kPow10u[p + 1]) { ++e10; continue; }
            std::to_chars(dig, dig + 24, q);
            return e10;
        }
    }
    // Outside the integer range: std::to_chars, whose even ties are
    // redone with one digit more (exact for a tie) and rounded up by hand.
    char buf[64];
    bool tie = false;
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, p);
    int exp10 = read_exponent(buf, r.ptr);
    // The last kept digit sits at p - exp10 decimals; only there can std::to_chars have rounded a
    // tie to even.
    if (is_tie(a, p - exp10)) {
        tie = true;
        // A tie ends in a 5 one digit later, so this rendering is exact and keeps the same
        // exponent.
        r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, p + 1);
        exp10 = read_exponent(buf, r.ptr);
    }
    // The text is d.ddde±x; the leading digit and the p digits after the point are copied, leaving
    // out the point and, after a tie, the extra 5.
    dig[0] = buf[0];
    if (p > 0) std::memcpy(dig + 1, buf + 2, static_cast<std::size_t>(p));
    // For 9.5 with p = 0 the digit 9 carries to 0, so it becomes 1 with the exponent raised by
    // one.
    if (tie && increment(dig, dig + p + 1)) {
        dig[0] = '1';
        ++exp10;
    }
    return exp10;
}

// Writes at least e exponent digits: ex = -5 with e = 2 gives E-05, while ex = 123 needs three
// digits and is written +123 without the letter.
void put_exponent(char*& q, int ex, int e) {
    // Beyond the exponent's digits the letter gives way to one more digit.
    char digs[8];
    int v = ex < 0 ? -ex : ex;
    int n = 0;
    do {
        digs[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (n <= e) *q++ = 'E';
    *q++ = ex < 0 ? '-' : '+';
    for (int i = std::max(n, e); i > n; --i) *q++ = '0';
    while (n > 0) *q++ = digs[--n];
}

}  // namespace

void put_I(std::string& out, long long v, int w, int m) {
    char buf[48];
    char* q = buf;
    // The magnitude is formed in unsigned arithmetic so the most negative long long has a
    // representable absolute value.
    unsigned long long mag = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char digs[24];
    auto r = std::to_chars(digs, digs + sizeof digs, mag);
    int nd = static_cast<int>(r.ptr - digs);
    // A minimum of zero digits writes nothing for zero, leaving the field blank.
    if (m == 0 && v == 0) nd = 0;
    if (v < 0) *q++ = '-';
    if (m > nd) {
        // The cap keeps sign, zeros and digits inside buf; v = -7, w = 5, m = 3 gives -007 after
        // one blank.
        if (m > 40) return stars(out, w);
        for (int i = nd; i < m; ++i) *q++ = '0';
    }
    std::memcpy(q, digs, static_cast<std::size_t>(nd));
    q += nd;
    right(out, buf, static_cast<std::size_t>(q - buf), w);
}

void put_F(std::string& out, double x, int w, int d) {
    if (!std::isfinite(x)) return nonfinite(out, x, w);
    // The field needs the point plus d decimals; d is capped to keep the fixed rendering inside
    // buf.
    if (d < 0 || d + 1 > w || d > 700) return stars(out, w);
    bool neg = x < 0;
    double a = std::fabs(x);
    // A value of at least 10^w needs w digits before the point plus the point, so it cannot fit;
    // kPow10 only reaches 10^22.
    if (w < 23 && a >= kPow10[w]) return stars(out, w);
    char buf[1100];
    char* p = buf + 1;
    char* end;
    std::uint64_t q;
    if (scaled(a, d, q)) {
        // Digits of q with the point before the last d of them.
        char digs[24];
        auto r = std::to_chars(digs, digs + sizeof digs, q);
        int n = static_cast<int>(r.ptr - digs);
        // Zeros are inserted when q has d or fewer digits: q = 5, d = 3 gives 0.005; q = 12345, d
        // = 2 gives 123.45; d = 0 leaves a trailing point as in 7.
        int lead = n > d ? n - d : 1;  // digits before the point
        char* o = p;
        int zeros = n > d ? 0 : d + 1 - n;
        const char* src = digs;
        for (int i = 0; i < lead; ++i) *o++ = zeros > 0 ? (--zeros, '0') : *src++;
        *o++ = '.';
        while (zeros > 0) { *o++ = '0'; --zeros; }
        while (src < r.ptr) *o++ = *src++;
        end = o;
    } else {
        char* lim = buf + sizeof buf - 2;
        if (is_tie(a, d)) {
            // Exact with one digit more (it is a 5); drop it and round up.
            end = std::to_chars(p, lim, a, std::chars_format::fixed, d + 1).ptr - 1;
            // With d = 0 the rendering is like 12.5; after the 5 goes the point goes too, so
            // increment sees only digits, and the point is added back below.
            if (d == 0) --end;
            // A carry out of the front, as 99.5 at d = 0 becoming 00, shifts the digits right for
            // the leading 1, giving 100.
            if (increment(p, end)) {
                std::memmove(p + 1, p, static_cast<std::size_t>(end - p));
                *p = '1';
                ++end;
            }
        } else {
            end = std::to_chars(p, lim, a, std::chars_format::fixed, d).ptr;
        }
        // std::to_chars writes no point at precision 0, but an F field always shows one.
        if (d == 0) *end++ = '.';
    }
    // The zero may go only when digits follow the point (F2.0 of -0.4 is
    // not "-.").
    bool lead_zero = d > 0 && p[0] == '0' && p[1] == '.';
    std::size_t len = static_cast<std::size_t>(end - p) + (neg ? 1 : 0);
    // The zero is dropped only when the field would otherwise overflow: F4.3 of 0.5 is 0.500, five
    // characters, so .500 is written.
    if (static_cast<int>(len) > w && lead_zero) {
        ++p;
        --len;
    }
    if (static_cast<int>(len) > w) return stars(out, w);
    // The sign takes buf[0] or the place of the dropped zero, both before p.
    if (neg) *--p = '-';
    right(out, p, static_cast<std::size_t>(end - p), w);
}

void put_E(std::string& out, double x, int w, int d) {
    if (!std::isfinite(x)) return nonfinite(out, x, w);
    if (d < 1 || d > 40) return stars(out, w);
    bool neg = x < 0;
    double a = std::fabs(x);
    char dig[48];
    int ex = 0;
    if (a == 0) {
        std::memset(dig, '0', static_cast<std::size_t>(d));
    } else {
        // The form is 0.ddd, so the exponent is one more than for d.dd: 1234.5 with d = 3 gives
        // digits 123 and ex = 4.
        ex = sci(a, d - 1, dig) + 1;
    }
    char buf[80];
    char* q = buf + 2;  // room for the sign and the zero
    *q++ = '.';
    std::memcpy(q, dig, static_cast<std::size_t>(d));
    q += d;
    put_exponent(q, ex, 2);
    if (ex > 999 || ex < -999) return stars(out, w);
    char* p = buf + 2;
    std::size_t len = static_cast<std::size_t>(q - p) + (neg ? 1 : 0);
    // The leading zero is written only when a column is left: E10.3 of 1234.5 is .123E+04, 8
    // characters, so 0.123E+04 fits in 10.
    if (static_cast<int>(len) + 1 <= w) *--p = '0';
    if (neg) *--p = '-';
    right(out, p, static_cast<std::size_t>(q - p), w);
}

void put_G(std::string& out, double x, int w, int d, int n, int e) {
    if (!std::isfinite(x)) return nonfinite(out, x, w);
    if (d < 1 || d > 40) return stars(out, w);
    char buf[96];
    char* q = buf;
    // Zero takes the exponential shape regardless of sign: d = 3, e = 2 gives 0.000E+00.
    if (x == 0) {
        *q++ = '0';
        *q++ = '.';
        std::memset(q, '0', static_cast<std::size_t>(d));
        q += d;
        put_exponent(q, 0, e);
        return right(out, buf, static_cast<std::size_t>(q - buf), w);
    }
    double a = std::fabs(x);
    char dig[48];
    int ex = sci(a, d - 1, dig);
    if (ex >= -1 && ex <= d - 1) {
        // A rounded exponent of -1 to d - 1 selects F with d significant digits, k before the
        // point, and n blanks where the exponent would be: d = 4 gives 123.5 for 123.456 and
        // 0.5000 for 0.5.
        int k = ex >= 0 ? ex + 1 : 0;
        put_F(out, x, w - n, d - k);
        out.append(static_cast<std::size_t>(n), ' ');
        return;
    }
    // Otherwise d + 1 significant digits with d decimals: 1.5e7 with d = 4 gives 1.5000E+07.
    ex = sci(a, d, dig);
    if (x < 0) *q++ = '-';
    *q++ = dig[0];
    *q++ = '.';
    std::memcpy(q, dig + 1, static_cast<std::size_t>(d));
    q += d;
    put_exponent(q, ex, e);
    right(out, buf, static_cast<std::size_t>(q - buf), w);
}

void put_A(std::string& out, std::string_view s, int w) {
    if (w <= 0) return;
    auto uw = static_cast<std::size_t>(w);
    // Longer text is cut to its first w characters; shorter text is right-justified.
    if (s.size() >= uw) {
        out.append(s.data(), uw);
    } else {
        out.append(uw - s.size(), ' ');
        out.append(s);
    }
}

void put_L(std::string& out, bool b, int w) {
    if (w <= 0) return;
    out.append(static_cast<std::size_t>(w - 1), ' ');
    out.push_back(b ? 'T' : 'F');
}

void put_list_int(std::string& out, long long v) {
    char digs[24];
    auto r = std::to_chars(digs, digs + sizeof digs, v);
    auto n = static_cast<std::size_t>(r.ptr - digs);
    // Right-justified in 12 columns; longer numbers are written whole.
    if (n < 12) out.append(12 - n, ' ');
    out.append(digs, n);
}

}  // namespace detail

namespace edit {

std::string I(long long v, int w, int m) { std::string s; detail::put_I(s, v, w, m); return s; }
std::string F(double x, int w, int d) { std::string s; detail::put_F(s, x, w, d); return s; }
std::string E(double x, int w, int d) { std::string s; detail::put_E(s, x, w, d); return s; }
std::string A(std::string_view t, int w) { std::string s; detail::put_A(s, t, w); return s; }
std::string L(bool b, int w) { std::string s; detail::put_L(s, b, w); return s; }
void append_I(std::string& out, long long v, int w, int m) { detail::put_I(out, v, w, m); }
void append_F(std::string& out, double x, int w, int d) { detail::put_F(out, x, w, d); }
void append_E(std::string& out, double x, int w, int d) { detail::put_E(out, x, w, d); }
// Returns the first decimal count from d down to 1 whose F rendering has no asterisks, else 0. For
// 123.456 in 6 columns from 4: 123.4560 and 123.456 overflow, 123.46 fits, giving 2.
int F_fit_decimals(double x, int w, int d) {
    std::string s;
    for (int k = d; k > 0; --k) {
        s.clear();
        detail::put_F(s, x, w, k);
        if (s.find('*') == std::string::npos) return k;
    }
    return 0;
}
std::string F_fit(double x, int w, int d) { return F(x, w, F_fit_decimals(x, w, d)); }
void append_F_fit(std::string& out, double x, int w, int d) { detail::put_F(out, x, w, F_fit_decimals(x, w, d)); }
std::string list(int v) { std::string s; detail::put_list_int(s, v); return s; }
std::string list(long long v) { std::string s; detail::put_list_int(s, v); return s; }
std::string list(float x) { std::string s; detail::put_list_single(s, x); return s; }
std::string list(double x) { std::string s; detail::put_list_double(s, x); return s; }
std::string list(Logical b) { return b.value ? " T" : " F"; }

namespace {
std::string without_blanks(const std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
}  // namespace

std::string bare(long long v) { return without_blanks(list(v)); }
std::string bare(float x) { return without_blanks(list(x)); }
std::string bare(double x) { return without_blanks(list(x)); }

std::string exact(double x) {
    char buf[32];
    // Without a format, std::to_chars gives the shortest text that reads back to the same double.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
}

}  // namespace edit
}  // namespace rt
