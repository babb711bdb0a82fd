// A fresh copy of a working folder in which the program runs as its user
// would run it (standard input closed), and readers of what it wrote.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace iotest {

namespace fs = std::filesystem;

inline const std::string kExample = SOURCE_DIR "/examples/pumpnet";

struct Result {
    int status;
    std::string out;
    std::string err;
};

class Folder {
public:
    explicit Folder(const std::string& fixture = kExample) {
        static int count = 0;
        dir_ = fs::temp_directory_path() / ("pumpnet_io_" + std::to_string(::getpid()) + "_" + std::to_string(++count));
        fs::remove_all(dir_);
        fs::copy(fixture, dir_, fs::copy_options::recursive);
    }
    ~Folder() { fs::remove_all(dir_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const fs::path& dir() const { return dir_; }
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir_ / rel).parent_path());
        std::ofstream(dir_ / rel, std::ios::binary) << text;
    }
    std::string read(const std::string& rel) const {
        std::ifstream in(dir_ / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bool exists(const std::string& rel) const { return fs::exists(dir_ / rel); }
    void copy(const std::string& from, const std::string& to) const {
        fs::copy_file(dir_ / from, dir_ / to, fs::copy_options::overwrite_existing);
    }
    // Replaces the first occurrence of a text in a file.
    void edit(const std::string& rel, const std::string& from, const std::string& to) const {
        std::string s = read(rel);
        const auto k = s.find(from);
        ASSERT_NE(k, std::string::npos) << rel << ": " << from;
        write(rel, s.replace(k, from.size(), to));
    }
    Result run() const {
        const std::string cmd = "cd '" + dir_.string() + "' && '" PUMPNET_BIN "' </dev/null >stdout.txt 2>stderr.txt";
        const int rc = std::system(cmd.c_str());
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read("stdout.txt"), read("stderr.txt")};
    }

private:
    fs::path dir_;
};

inline std::string crlf(std::initializer_list<std::string> lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Records of a file, without their ends.
inline std::vector<std::string> records(const std::string& s) {
    std::vector<std::string> r;
    std::size_t k = 0;
    while (k < s.size()) {
        const std::size_t e = s.find("\r\n", k);
        if (e == std::string::npos) {
            r.push_back(s.substr(k));
            break;
        }
        r.push_back(s.substr(k, e - k));
        k = e + 2;
    }
    return r;
}

}  // namespace iotest
