// Test helpers: a fresh scratch folder per test and small file utilities.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rtt {

// Makes a fresh temporary folder the working folder for one test, and puts
// the old one back (closing every unit first) afterwards.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_, old_;
};

std::string slurp(const std::string& path);
void spit(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
bool is_folder(const std::string& path);
std::vector<std::string> listing(const std::string& folder);  // sorted names

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};
// Runs the probe with argv, stdin from the given bytes (or /dev/null when
// null_input), in the current working folder.
RunResult run_probe(const std::vector<std::string>& args, const std::string& input = {},
                    bool null_input = false);
// The same with standard input a terminal (a pseudo-terminal fed with input).
RunResult run_probe_tty(const std::vector<std::string>& args, const std::string& input);

}  // namespace rtt
