// The symmetric indefinite kriging system in packed upper storage, factored by
// Bunch-Kaufman pivoting and solved with LAPACK's DSPTRF / DSPTRS.
#include "metfield.hpp"

#include <cstddef>
#include <string>

extern "C" {
void dsptrf_(const char* uplo, const int* n, double* ap, int* ipiv, int* info, std::size_t uplo_len);
void dsptrs_(const char* uplo, const int* n, const int* nrhs, const double* ap, const int* ipiv, double* b,
             const int* ldb, int* info, std::size_t uplo_len);

// LAPACK's handler of argument errors. The reference one stops the program
// with status 0, which a batch run would take for success.
[[noreturn]] void xerbla_(const char* name, const int* info, std::size_t name_len)
{
    rt::stop_with_message("LAPACK routine " + std::string(rt::trim_right(std::string_view(name, name_len))) +
                          ": argument " + std::to_string(*info) + " has an illegal value");
}
}

namespace metfield {

void PackedSystem::resize(int n)
{
    n_ = n;
    ap_.assign(std::size_t(n) * (n + 1) / 2, 0.0);
    ipiv_.assign(std::size_t(n), 0);
}

bool PackedSystem::factor()
{
    int info = 0;
    dsptrf_("U", &n_, ap_.data(), ipiv_.data(), &info, 1);
    if (info < 0) rt::stop_with_message("DSPTRF: argument " + std::to_string(-info) + " has an illegal value");
    return info == 0;
}

void PackedSystem::solve(double* b, int ldb, int nrhs) const
{
    int info = 0;
    dsptrs_("U", &n_, &nrhs, ap_.data(), ipiv_.data(), b, &ldb, &info, 1);
    if (info < 0) rt::stop_with_message("DSPTRS: argument " + std::to_string(-info) + " has an illegal value");
}

}  // namespace metfield
