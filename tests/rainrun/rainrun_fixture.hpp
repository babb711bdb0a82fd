// Helpers of the Rainrun3 tests: scratch working folders, the example basin,
// running the program and reading what it wrote.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace rainrun_test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Makes the scratch folder the working folder for the scope (the run-time
// resolves names against it).
class InFolder {
public:
    explicit InFolder(const fs::path& p);
    ~InFolder();

private:
    fs::path old_;
};

// Copies the example working folder into `dir`.
void copy_example(const fs::path& dir);

struct RunResult {
    int status = -1;
    std::string out;  // stdout
    std::string err;  // stderr
};

// Runs rainrun3 in `dir` with stdin from `input` (a file path; /dev/null when empty).
RunResult run_program(const fs::path& dir, const std::string& input = {});

std::string read_file(const fs::path& p);
void write_file(const fs::path& p, const std::string& bytes);
// Records of a file without their CR LF ends.
std::vector<std::string> records(const fs::path& p);
// Replaces record n (1-based) of a CR LF file.
void replace_record(const fs::path& p, int n, const std::string& text);
// Writes records with CR LF ends.
void write_records(const fs::path& p, const std::vector<std::string>& recs);

}  // namespace rainrun_test
