/*
 * Gives the tests a private temporary folder that is removed at scope end, a scoped change of
 * working folder, a copy of the example basin, and a run of the program through the shell with its
 * output streams captured in files. It also reads and writes text as CR LF records. Tests copy the
 * example into a scratch folder, edit records, call run_program, and read what the program wrote.
 */
#include "rainrun_fixture.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rainrun_test {

Scratch::Scratch() {
    std::string tmpl = (fs::temp_directory_path() / "rainrun-XXXXXX").string();
    // mkdtemp fills the XXXXXX in place, so it needs the writable buffer. A failure throws rather
    // than leaving the path empty.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

Scratch::~Scratch() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

// The old folder is captured before the switch and restored by the destructor; the working folder
// is shared by the whole process.
InFolder::InFolder(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
InFolder::~InFolder() { fs::current_path(old_); }

void copy_example(const fs::path& dir) {
    fs::copy(fs::path(SOURCE_DIR) / "examples" / "rainrun", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

RunResult run_program(const fs::path& dir, const std::string& input) {
    // Without input, /dev/null makes every read of stdin meet end of file instead of waiting.
    const std::string in = input.empty() ? "/dev/null" : input;
    // stdout and stderr land in files inside the run folder, next to the program's own outputs.
    const std::string cmd = "cd '" + dir.string() + "' && '" RAINRUN_BIN "' < '" + in +
                            "' > stdout.txt 2> stderr.txt";
    const int raw = std::system(cmd.c_str());
    RunResult r;
    // A run ended by a signal reports -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(dir / "stdout.txt");
    r.err = read_file(dir / "stderr.txt");
    return r;
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
}

std::vector<std::string> records(const fs::path& p) {
    const std::string all = read_file(p);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string rec = all.substr(start, end - start);
        // Only one trailing CR is removed. A final newline adds no empty record, but blank lines
        // inside the file stay as empty records.
        if (!rec.empty() && rec.back() == '\r') rec.pop_back();
        out.push_back(rec);
        start = end + 1;
    }
    return out;
}

void write_records(const fs::path& p, const std::vector<std::string>& recs) {
    std::string all;
    // Every record, the last included, ends with CR LF.
    for (const auto& r : recs) all += r + "\r\n";
    write_file(p, all);
}

void replace_record(const fs::path& p, int n, const std::string& text) {
    auto recs = records(p);
    // n counts from 1; a record past the end makes at() throw.
    recs.at(n - 1) = text;
    write_records(p, recs);
}

}  // namespace rainrun_test
