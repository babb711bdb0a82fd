// Test helpers: a fresh scratch folder per test, and runs of the probe.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <rt/rt.hpp>

#include "support/workdir.hpp"

namespace rtt {

using testsupport::exists;
using testsupport::is_folder;
using testsupport::listing;
using testsupport::read_file;
using testsupport::RunResult;
using testsupport::write_file;

// Makes a fresh temporary folder the working folder for one test, and puts
// the old one back (closing every unit first) afterwards.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_.emplace();
        in_.emplace(work_->path());
        dir_ = work_->path().string();
    }
    void TearDown() override {
        rt::close_all();
        in_.reset();
        work_.reset();
    }
    const std::string& dir() const { return dir_; }

private:
    std::optional<testsupport::Workdir> work_;
    std::optional<testsupport::InFolder> in_;
    std::string dir_;
};

inline testsupport::RunOptions probe_options(const std::vector<std::string>& args) {
    testsupport::RunOptions o;
    o.args = args;
    o.timeout_seconds = 20;  // a hung probe is a failure, not a hung suite
    return o;
}

// Runs the probe with argv, stdin from the given bytes (or /dev/null when
// null_input), in the current working folder.
inline RunResult run_probe(const std::vector<std::string>& args, const std::string& input = {},
                           bool null_input = false) {
    testsupport::RunOptions o = probe_options(args);
    if (!null_input) o.input = input;
    return testsupport::run(RT_PROBE, o);
}

// The same with standard input a terminal (a pseudo-terminal fed with input).
inline RunResult run_probe_tty(const std::vector<std::string>& args, const std::string& input) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return {};
    if (::write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
    testsupport::RunOptions o = probe_options(args);
    o.input_fd = slave;
    RunResult r = testsupport::run(RT_PROBE, o);
    ::close(slave);
    ::close(master);
    return r;
}

}  // namespace rtt
