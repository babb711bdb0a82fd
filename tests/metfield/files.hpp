// File helpers of the metfield tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace metfield_test {

inline std::string slurp(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The records of a file, without their CR LF ends.
inline std::vector<std::string> records(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < bytes.size()) {
        std::size_t q = bytes.find("\r\n", p);
        if (q == std::string::npos) q = bytes.size();
        out.push_back(bytes.substr(p, q - p));
        p = q + 2;
    }
    return out;
}

}  // namespace metfield_test
