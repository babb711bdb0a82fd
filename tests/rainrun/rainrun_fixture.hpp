// Helpers of the Rainrun3 tests: the example basin, running the program and
// reading what it wrote, over the shared scratch folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/workdir.hpp"

namespace rainrun_test {

namespace fs = std::filesystem;

// A fresh empty folder under the system's temporary folder, removed at the end.
using Scratch = testsupport::Workdir;
// Makes the scratch folder the working folder for the scope (the run-time
// resolves names against it).
using InFolder = testsupport::InFolder;
using testsupport::read_file;
using testsupport::RunResult;
using testsupport::write_file;

// Copies the example working folder into `dir`.
inline void copy_example(const fs::path& dir) { testsupport::copy_into(fs::path(SOURCE_DIR) / "examples" / "rainrun", dir); }

// Runs rainrun3 in `dir` with stdin from `input` (a file path; /dev/null when empty).
inline RunResult run_program(const fs::path& dir, const std::string& input = {}) {
    testsupport::RunOptions o;
    o.cwd = dir;
    o.input_file = input;
    return testsupport::run(RAINRUN_BIN, o);
}

// Records of a file without their CR LF ends.
inline std::vector<std::string> records(const fs::path& p) { return testsupport::records(read_file(p)); }
// Writes records with CR LF ends.
inline void write_records(const fs::path& p, const std::vector<std::string>& recs) {
    write_file(p, testsupport::crlf(recs));
}
// Replaces record n (1-based) of a CR LF file.
inline void replace_record(const fs::path& p, int n, const std::string& text) {
    auto recs = records(p);
    recs.at(static_cast<std::size_t>(n - 1)) = text;
    write_records(p, recs);
}

}  // namespace rainrun_test
