// Scratch working folders for the tests, the files in them, and runs of a
// program as its user would run it: in a folder of its own, standard input
// closed unless the test gives it some, and a hang ended as a failure.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// The whole file, byte for byte; empty when it cannot be read.
inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes a file afresh, making its folders first.
inline void write_file(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) ADD_FAILURE() << "cannot write " << p;
}

// Replaces the first occurrence of a text in a file.
inline void replace_once(const fs::path& p, const std::string& from, const std::string& to) {
    std::string s = read_file(p);
    const auto k = s.find(from);
    ASSERT_NE(k, std::string::npos) << p.string() << ": " << from;
    write_file(p, s.replace(k, from.size(), to));
}

// True when there is an entry of that name, a dangling link included.
inline bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

inline bool is_folder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Names in a folder, sorted; empty when it is not there.
inline std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Copies the contents of a folder into another, overwriting what is there.
inline void copy_into(const fs::path& fixture, const fs::path& dir) {
    fs::copy(fixture, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

struct RunResult {
    int status = -1;  // exit status, or 128 + the signal that ended it
    std::string out, err;
    bool timed_out = false;
};

struct RunOptions {
    std::vector<std::string> args;
    fs::path cwd;                      // empty: the current working folder
    std::optional<std::string> input;  // bytes on standard input; none: /dev/null
    fs::path input_file;               // or this file on standard input
    int input_fd = -1;                 // or this open descriptor (a terminal, say)
    int timeout_seconds = 60;
};

namespace detail {

inline std::string rest_of(std::FILE* f) {
    std::string s;
    std::rewind(f);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
}

}  // namespace detail

// Runs an executable to its end, or kills it after the timeout.
inline RunResult run(const std::string& exe, const RunOptions& o = {}) {
    RunResult r;
    // Everything the child needs is made before the fork: it may only call
    // async-signal-safe functions after it.
    std::vector<std::string> words{exe};
    words.insert(words.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string cwd = o.cwd.string();
    const std::string in_path = o.input_file.empty() ? std::string("/dev/null") : o.input_file.string();

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::FILE* in = o.input ? std::tmpfile() : nullptr;
    if (!out || !err || (o.input && !in)) {
        for (std::FILE* f : {out, err, in})
            if (f) std::fclose(f);
        ADD_FAILURE() << "cannot make the files of a run of " << exe;
        return r;
    }
    if (in) {
        std::fwrite(o.input->data(), 1, o.input->size(), in);
        std::fflush(in);
        std::rewind(in);
    }
    const int out_fd = fileno(out), err_fd = fileno(err), in_fd = in ? fileno(in) : o.input_fd;

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(127);
        const int fd0 = in_fd >= 0 ? in_fd : ::open(in_path.c_str(), O_RDONLY);
        if (fd0 < 0) ::_exit(127);
        ::dup2(fd0, 0);
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        for (const int fd : {fd0, out_fd, err_fd})
            if (fd > 2) ::close(fd);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.timeout_seconds);
        auto pause = std::chrono::milliseconds(1);
        int st = 0;
        for (;;) {
            const pid_t w = ::waitpid(pid, &st, WNOHANG);
            if (w == pid || (w < 0 && errno != EINTR)) break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
                }
                r.timed_out = true;
                break;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
        r.out = detail::rest_of(out);
        r.err = detail::rest_of(err);
        if (r.timed_out) r.err += "[killed after " + std::to_string(o.timeout_seconds) + " s]\n";
    } else {
        ADD_FAILURE() << "cannot start " << exe;
    }
    for (std::FILE* f : {out, err, in})
        if (f) std::fclose(f);
    return r;
}

// A fresh folder under the system's temporary folder, empty or a copy of a
// fixture folder, removed with everything in it at the end.
class Workdir {
public:
    Workdir() {
        std::string tmpl = (fs::temp_directory_path() / "test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw fs::filesystem_error("mkdtemp", tmpl, std::error_code(errno, std::generic_category()));
        root_ = tmpl;
    }
    explicit Workdir(const fs::path& fixture) : Workdir() { copy_into(fixture, root_); }
    ~Workdir() { remove(); }
    Workdir(const Workdir&) = delete;
    Workdir& operator=(const Workdir&) = delete;
    Workdir(Workdir&& o) noexcept : root_(std::exchange(o.root_, {})) {}
    Workdir& operator=(Workdir&& o) noexcept {
        if (this != &o) {
            remove();
            root_ = std::exchange(o.root_, {});
        }
        return *this;
    }

    const fs::path& path() const { return root_; }
    fs::path path(const std::string& rel) const { return root_ / rel; }
    fs::path operator/(const std::string& rel) const { return root_ / rel; }

    std::string read(const std::string& rel) const { return read_file(root_ / rel); }
    void write(const std::string& rel, const std::string& bytes) const { write_file(root_ / rel, bytes); }
    void edit(const std::string& rel, const std::string& from, const std::string& to) const {
        replace_once(root_ / rel, from, to);
    }
    bool exists(const std::string& rel) const { return testsupport::exists(root_ / rel); }

    // Runs the executable in this folder.
    RunResult run(const std::string& exe, RunOptions o = {}) const {
        o.cwd = root_;
        return testsupport::run(exe, o);
    }

private:
    void remove() {
        if (root_.empty()) return;
        std::error_code ec;
        fs::remove_all(root_, ec);
        if (ec) {
            // Folders a test made read-only must not keep the tree.
            fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
            for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(root_, ec);
        }
        root_.clear();
    }

    fs::path root_;
};

// Makes a folder the working folder for a scope (the run-time resolves
// names against it), and puts the old one back.
class InFolder {
public:
    explicit InFolder(const fs::path& p) : old_(fs::current_path()) { fs::current_path(p); }
    ~InFolder() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path old_;
};

// Records with CR LF ends, joined.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The records of a file's bytes, without their CR LF ends.
inline std::vector<std::string> records(const std::string& bytes) {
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

}  // namespace testsupport
