// A fresh copy of a working folder in which the program runs as its user
// would run it (standard input closed), and readers of what it wrote.
#pragma once

#include <filesystem>
#include <string>

#include "support/workdir.hpp"

namespace iotest {

namespace fs = std::filesystem;

inline const std::string kExample = SOURCE_DIR "/examples/pumpnet";

using Result = testsupport::RunResult;
using testsupport::crlf;
using testsupport::records;

class Folder : public testsupport::Workdir {
public:
    explicit Folder(const std::string& fixture = kExample) : Workdir(fixture) {}

    void copy(const std::string& from, const std::string& to) const {
        fs::copy_file(path() / from, path() / to, fs::copy_options::overwrite_existing);
    }
    Result run() const { return Workdir::run(PUMPNET_BIN); }
};

}  // namespace iotest
