/*
 * Gives each test a fresh temporary working folder and runs the probe executable as a child
 * process whose standard streams are plain files. SetUp records the old working folder, makes a
 * unique folder with mkdtemp and changes into it. TearDown closes every run-time unit, goes back
 * and removes the tree. run forks, puts a given descriptor on standard input and probe.stdout and
 * probe.stderr on the output streams, and reads them back after waitpid. run_probe and
 * run_probe_tty differ only in where that input descriptor comes from: a file or /dev/null, or a
 * pseudo-terminal.
 */
#include "scratch.hpp"

#include <rt/rt.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rtt {

void ScratchTest::SetUp() {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_ = cwd;
    std::string tmpl = (std::filesystem::temp_directory_path() / "rt-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void ScratchTest::TearDown() {
    // Units are closed before leaving and removing the folder, so no unit is still on a file that
    // is about to be deleted.
    rt::close_all();
    if (!old_.empty()) (void)chdir(old_.c_str());
    std::error_code ec;
    // Read-only files left by a test must not keep the folder.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    // Errors land in ec instead of throwing, so a folder that cannot be removed does not fail the
    // test.
    std::filesystem::remove_all(dir_, ec);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        ::closedir(d);
    }
    // readdir gives no set order; sorting makes listings comparable with fixed vectors.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

RunResult run(const std::vector<std::string>& args, int stdin_fd) {
    RunResult r;
    // Both outputs are files in the current scratch folder, read back and unlinked once the child
    // has ended.
    std::string out = "probe.stdout", err = "probe.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(stdin_fd, 0);
        dup2(fo, 1);
        dup2(fe, 2);
        alarm(20);  // a hung probe is a failure, not a hung suite
        std::vector<char*> argv;
        std::string exe = RT_PROBE;
        argv.push_back(exe.data());
        // execv wants mutable char pointers, so the arguments are copied into strings that live
        // until the exec.
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails; the parent then sees status 127.
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137, and the
    // alarm above gives 128 plus the alarm signal's number.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.out = slurp(out);
    r.err = slurp(err);
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    return r;
}

}  // namespace

RunResult run_probe(const std::vector<std::string>& args, const std::string& input, bool null_input) {
    std::string in = "probe.stdin";
    spit(in, input);
    // With null_input the bytes are still written to probe.stdin but ignored.
    int fd = ::open(null_input ? "/dev/null" : in.c_str(), O_RDONLY);
    RunResult r = run(args, fd);
    ::close(fd);
    ::unlink(in.c_str());
    return r;
}

RunResult run_probe_tty(const std::vector<std::string>& args, const std::string& input) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return {};
    int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return {};
    // The input is queued on the master before the fork, so the probe finds it waiting on its
    // terminal.
    if (::write(master, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
    RunResult r = run(args, slave);
    ::close(slave);
    ::close(master);
    return r;
}

}  // namespace rtt
