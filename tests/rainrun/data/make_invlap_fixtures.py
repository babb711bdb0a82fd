#!/usr/bin/env python3
"""Reference values for the inverse-transform tests of sub-basin responses
whose inverse has no elementary closed form: a linear hillslope reservoir in
series with convection-diffusion reaches of different celerity and
diffusivity, and a single reach whose modified celerity c' = sqrt(c^2 - 4D/K)
is imaginary. Computed with mpmath's Talbot inversion at 40 digits and
checked against a second run at 50 digits; printed as C++ initialisers."""
import mpmath as mp

def reach(L, c, D):
    return lambda s: mp.exp(L * (c - mp.sqrt(c * c + 4 * D * s)) / (2 * D))

def basin(a, K, reaches):
    def F(s):
        p = mp.mpf(1)
        for r in reaches:
            p *= r(s)
        return (a / K) / (s + 1 / K) * p
    return F

CASES = {
    # name: (a, K, [(L, c, D), ...], times in s)
    "two_reaches": (0.4, 5400.0, [(4000.0, 1.2, 1500.0), (6000.0, 2.0, 3000.0)],
                    [1.0, 600.0, 1800.0, 3000.0, 4200.0, 5400.0, 6600.0, 7800.0, 9000.0, 10800.0,
                     14400.0, 18000.0, 21600.0, 28800.0, 36000.0, 43200.0, 57600.0, 86400.0]),
    "complex_celerity": (0.25, 3600.0, [(3000.0, 0.8, 2500.0)],
                         [1.0, 300.0, 900.0, 1800.0, 2700.0, 3600.0, 5400.0, 7200.0, 10800.0,
                          14400.0, 21600.0, 28800.0, 43200.0]),
    "deep": (0.25, 180000.0, [(3000.0, 0.8, 2500.0), (6000.0, 2.0, 3000.0)],
             [1.0, 600.0, 3600.0, 7200.0, 21600.0, 86400.0, 172800.0, 432000.0, 864000.0,
              1728000.0, 3456000.0, 5999400.0]),
}

for name, (a, K, rs, ts) in CASES.items():
    F = basin(mp.mpf(a), mp.mpf(K), [reach(mp.mpf(L), mp.mpf(c), mp.mpf(D)) for L, c, D in rs])
    print(f"// {name}")
    for t in ts:
        mp.mp.dps = 40
        v1 = mp.invertlaplace(F, mp.mpf(t), method="talbot")
        mp.mp.dps = 50
        v2 = mp.invertlaplace(F, mp.mpf(t), method="talbot")
        assert abs(v1 - v2) <= mp.mpf("1e-25") * max(abs(v2), mp.mpf("1e-12")), (name, t, v1, v2)
        text = "0.0" if abs(v2) < mp.mpf("1e-300") else mp.nstr(v2, 20)  # below double range
        print(f"    {{{t!r}, {text}}},")
