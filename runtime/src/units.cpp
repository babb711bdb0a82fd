// Numbered units, the console and case-insensitive file names.
#include "internal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace rt {
namespace {

// ------------------------------------------------------------- names

struct Resolved {
    // ok also covers a leaf that does not exist; only a missing folder before the leaf is
    // folder_missing.
    enum Status { ok, blank, bad_char, folder_missing } status = ok;
    std::string path;       // spelling on disk (the program's for a missing leaf)
    std::string given;      // the program's name, "\" read as "/"
    // exists and is_dir come from stat() of path, so a link counts as what it points to.
    bool exists = false;
    bool is_dir = false;
};

// Only ASCII letters are folded; every other byte must match exactly.
bool same_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// An empty dir stands for the working folder and keeps the path relative; the root gives "/x"
// rather than "//x".
std::string join(const std::string& dir, std::string_view c) {
    if (dir.empty()) return std::string(c);
    if (dir == "/") return "/" + std::string(c);
    return dir + "/" + std::string(c);
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of dir that the component c names: its exact spelling when that
// exists, else the bytewise-smallest entry equal to it without regard to case.
bool lookup(const std::string& dir, std::string_view c, bool want_folder, std::string& found) {
    // The exact spelling is tried first with lstat(), so a leaf that is a link to nothing still
    // counts as found; a folder component must also lead to a folder.
    std::string exact = join(dir, c);
    struct stat st;
    if (::lstat(exact.c_str(), &st) == 0 && (!want_folder || is_folder(exact))) {
        found = std::string(c);
        return true;
    }
    // A folder that cannot be listed gives no match, which resolve() treats as missing.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == ".." || !same_folded(n, c)) continue;
        if (want_folder && !is_folder(join(dir, n))) continue;
        // Keeping the bytewise-smallest match makes the choice independent of listing order: with
        // "Data" and "DATA" both present, "data" resolves to "DATA".
        if (!any || n < std::string_view(found)) found = std::string(n);
        any = true;
    }
    ::closedir(d);
    return any;
}

Resolved resolve(std::string_view name) {
    Resolved r;
    // Trailing blanks are padding of a fixed-width name; a NUL byte could not be passed to the
    // system calls.
    name = trim_right(name);
    if (name.empty()) { r.status = Resolved::blank; return r; }
    if (name.find('\0') != std::string_view::npos) { r.status = Resolved::bad_char; return r; }
    std::string norm(name);
    for (char& ch : norm)
        if (ch == '\\') ch = '/';
    std::vector<std::string_view> parts;
    std::string_view rest = norm;
    bool absolute = rest.front() == '/';
    while (!rest.empty()) {
        std::size_t k = rest.find('/');
        std::string_view c = rest.substr(0, k);
        // Empty and "." components are dropped, so "a//./b" and "a/b" resolve alike; ".." is kept
        // and taken as it stands, without a lookup.
        if (!c.empty() && c != ".") parts.push_back(c);
        if (k == std::string_view::npos) break;
        rest.remove_prefix(k + 1);
    }
    std::string dir = absolute ? "/" : "";
    std::string given = dir;
    for (auto c : parts) given = join(given, c);
    // given is the program's spelling normalised the same way, so connect() and found_as() can
    // compare it with path; a name such as "./" gives ".".
    r.given = given.empty() ? std::string(".") : given;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Only components before the last must be folders; the last may name a file or a folder.
        bool last = i + 1 == parts.size();
        std::string found;
        if (parts[i] == "..") {
            found = "..";
        } else if (!lookup(dir, parts[i], !last, found)) {
            r.path = join(dir, parts[i]);
            if (!last) r.status = Resolved::folder_missing;
            return r;
        }
        dir = join(dir, found);
    }
    r.path = dir.empty() ? std::string(".") : dir;
    struct stat st;
    if (::stat(r.path.c_str(), &st) == 0) {
        r.exists = true;
        r.is_dir = S_ISDIR(st.st_mode);
    }
    return r;
}

// What makes a name unusable, or null when it resolved.
const char* name_fault(const Resolved& r) {
    switch (r.status) {
        case Resolved::blank: return "blank file name";
        case Resolved::bad_char: return "invalid character in file name";
        case Resolved::folder_missing: return "folder does not exist";
        case Resolved::ok: break;
    }
    return nullptr;
}

// ------------------------------------------------------------- file units

constexpr std::size_t kReadChunk = 1 << 16;
// Output is written once the buffer reaches 1 MiB or on flush(); reading goes in 64 KiB pieces.
constexpr std::size_t kWriteChunk = 1 << 20;

// One descriptor serves both ways through pread and pwrite at explicit offsets, so no shared file
// position is kept: base_, rpos_ and rend_ track reading, wpos_ and wbuf_ writing, and mode_ says
// which is current.
class FileUnit final : public Unit {
public:
    // A new unit is unconnected; its default name "fort.N" is what ensure_connected() opens on
    // first use.
    explicit FileUnit(int n) : n_(n), name_("fort." + std::to_string(n)), path_(name_) {}
    ~FileUnit() override {
        if (fd_ >= 0) ::close(fd_);
    }

    int number() const override { return n_; }
    bool is_console() const override { return false; }
    const std::string& name() const override { return name_; }
    long records_read() const override { return records_; }
    const std::string& path() const { return path_; }
    const std::string& given() const { return given_; }
    bool created() const { return created_; }
    bool connected() const { return fd_ >= 0; }
    // Compares the device and inode taken at attach(), so two names of one file, in another case
    // or through a link, match.
    bool same_file(const struct stat& st) const {
        return fd_ >= 0 && st.st_dev == dev_ && st.st_ino == ino_;
    }

    void attach(int fd, std::string name, const Resolved& r, bool readonly) {
        fd_ = fd;
        name_ = std::move(name);
        path_ = r.path;
        given_ = r.given;
        readonly_ = readonly;
        // Both start true for a file this open created; a write clears created_, while made_ only
        // decides whether discard() removes the file.
        created_ = !r.exists;
        made_ = !r.exists;
        held_ = false;
        struct stat st;
        if (::fstat(fd, &st) == 0) { dev_ = st.st_dev; ino_ = st.st_ino; }
        wbuf_.clear();
        // The file is not emptied here; the first write cuts it where reading stopped.
        rewind();
    }

    // Empties the connected file and starts again at its beginning.
    void empty() {
        ensure_connected();
        if (readonly_) detail::fail(*this, "cannot write: file is read-only");
        wbuf_.clear();
        if (::ftruncate(fd_, 0) != 0) detail::fail(*this, std::string("cannot write: ") + std::strerror(errno));
        rewind();
    }

    // Output is kept in memory and the file left as it is until release().
    void hold() {
        ensure_connected();
        if (readonly_) detail::fail(*this, "cannot write: file is read-only");
        wbuf_.clear();
        rewind();
        mode_ = Mode::writing;
        held_ = true;
    }

    // The file is emptied and receives what was held, as open_replace() and
    // the writes since would have left it.
    void release() {
        // held_ is cleared before flush() so that the flush writes; a truncate failure while the
        // run is already failing leaves the file unwritten.
        if (!held_) return;
        held_ = false;
        if (::ftruncate(fd_, 0) != 0) {
            if (detail::failing()) return;
            detail::fail(*this, std::string("cannot write: ") + std::strerror(errno));
        }
        flush();
    }

    // What was held is dropped: the file stays as it was before the open, and
    // one the open created is removed again.
    void discard() {
        if (!held_) return;
        held_ = false;
        wbuf_.clear();
        // Only a file this open created is removed; an existing file was never cut, so it keeps
        // its old content.
        if (made_) ::unlink(path_.c_str());
        detach();
    }

    // Back to the first record, as after an open.
    void rewind() {
        // Does not flush or drop wbuf_; the callers that change the file clear it first.
        mode_ = Mode::fresh;
        base_ = 0;
        rpos_ = rend_ = 0;
        wpos_ = 0;
        records_ = 0;
        unterminated_ = false;
    }

    void detach() {
        if (fd_ < 0) return;
        // Held output is written on an ordinary close, so a held result is lost only through
        // discard().
        release();
        flush();
        // fd_ is cleared before close() so that a failure here, whose end of the run closes every
        // unit again, finds this unit already detached.
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR && !detail::failing())
            detail::fail_at(n_, name_, {}, std::string("cannot write: ") + std::strerror(errno));
        // The unit falls back to its default name, so a later use without open() connects to
        // "fort.N", not to the old file.
        name_ = "fort." + std::to_string(n_);
        path_ = name_;
        mode_ = Mode::fresh;
        wbuf_.clear();
        wbuf_.shrink_to_fit();
        rbuf_.clear();
        rbuf_.shrink_to_fit();
    }

    IoStatus next_record(std::string& bytes) override {
        ensure_connected();
        // After writing, output is flushed and reading continues at wpos_, just after the records
        // written.
        if (mode_ == Mode::writing) {
            flush();
            base_ = wpos_;
            rpos_ = rend_ = 0;
        }
        mode_ = Mode::reading;
        bytes.clear();
        bool any = false;
        for (;;) {
            if (rpos_ < rend_) {
                any = true;
                const char* start = rbuf_.data() + rpos_;
                // A record ends at LF and a CR just before it is dropped too, so "a\r\n" and "a\n"
                // both give "a".
                const void* nl = std::memchr(start, '\n', rend_ - rpos_);
                if (nl) {
                    std::size_t len = static_cast<const char*>(nl) - start;
                    bytes.append(start, len);
                    rpos_ += len + 1;
                    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
                    if (bytes.size() > detail::kMaxRecord) too_long();
                    ++records_;
                    unterminated_ = false;
                    return IoStatus::ok;
                }
                // A record may span several chunks; the pieces are joined in bytes before the next
                // refill().
                bytes.append(start, rend_ - rpos_);
                rpos_ = rend_;
                // One byte more than the limit may still be the CR of a CR LF.
                if (bytes.size() > detail::kMaxRecord + 1) too_long();
            }
            if (!refill()) break;
        }
        // any is false only when no byte was left, so a file ending in a line end has no empty
        // record after it.
        if (!any) return IoStatus::end_of_file;
        // A last record written with an old line end (CR alone) must not
        // carry its CR into a name or a value.
        if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
        if (bytes.size() > detail::kMaxRecord) too_long();
        ++records_;  // a last record without its end
        unterminated_ = true;
        return IoStatus::ok;
    }

    void write_record(std::string_view bytes) override {
        ensure_connected();
        if (mode_ != Mode::writing) {
            if (readonly_) detail::fail(*this, "cannot write: file is read-only");
            // The first write cuts the file where reading (or the open) left it.
            off_t at = base_ + static_cast<off_t>(rpos_);
            if (::ftruncate(fd_, at) != 0)
                detail::fail(*this, std::string("cannot write: ") + std::strerror(errno));
            wpos_ = at;
            rpos_ = rend_ = 0;
            mode_ = Mode::writing;
            // A last record read without its end gets one, so that what is
            // written now is a record of its own and not glued to it.
            if (unterminated_) wbuf_.append("\r\n", 2);
            unterminated_ = false;
        }
        // A file the open created now has content, so end_of_file_text() no longer calls it
        // created empty.
        created_ = false;
        wbuf_.append(bytes);
        // Every record ends with CR LF, which next_record() reads back as a plain record end.
        wbuf_.append("\r\n", 2);
        // While held, flush() returns at once, so this check does not bound a held buffer.
        if (wbuf_.size() >= kWriteChunk) flush();
    }

    void flush() override {
        if (held_ || fd_ < 0 || mode_ != Mode::writing || wbuf_.empty()) return;
        std::size_t done = 0;
        while (done < wbuf_.size()) {
            // A short write loops for the rest, and EINTR retries the same piece.
            ssize_t n = ::pwrite(fd_, wbuf_.data() + done, wbuf_.size() - done, wpos_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of zero bytes sets no errno, so it is reported as a full device.
                int err = n < 0 ? errno : ENOSPC;
                wbuf_.clear();
                // While the run is already failing, lost output is dropped instead of ending the
                // run a second time.
                if (detail::failing()) return;
                detail::fail(*this, std::string("cannot write: ") + std::strerror(err));
            }
            done += static_cast<std::size_t>(n);
            wpos_ += n;
        }
        wbuf_.clear();
    }

    void ensure_connected();

private:
    // records_ + 1 is the record being read, counted from 1.
    [[noreturn]] void too_long() { detail::fail(*this, detail::record_too_long_text(records_ + 1)); }

    bool refill() {
        // base_ moves past the chunk just consumed; the buffer is sized once and kept until
        // detach().
        base_ += static_cast<off_t>(rend_);
        rpos_ = rend_ = 0;
        if (rbuf_.size() < kReadChunk) rbuf_.resize(kReadChunk);
        for (;;) {
            ssize_t n = ::pread(fd_, rbuf_.data(), rbuf_.size(), base_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) detail::fail(*this, std::string("cannot read: ") + std::strerror(errno));
            rend_ = static_cast<std::size_t>(n);
            // Zero bytes means end of file; a read error ends the run.
            return n > 0;
        }
    }

    enum class Mode { fresh, reading, writing };
    int n_;
    int fd_ = -1;
    std::string name_, path_, given_;
    bool readonly_ = false, created_ = false;
    bool held_ = false, made_ = false;  // see hold(); made_: the open created the file
    bool unterminated_ = false;  // the last record read had no end and nothing follows it
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    Mode mode_ = Mode::fresh;
    off_t base_ = 0;         // file offset of rbuf_[0]
    // rpos_ to rend_ is the unread part of rbuf_; rpos_ stays meaningful after reading so that
    // write_record() can cut the file there.
    std::size_t rpos_ = 0, rend_ = 0;
    off_t wpos_ = 0;         // file offset of wbuf_[0]
    std::vector<char> rbuf_;
    std::string wbuf_;
    // Records read since the last attach, empty or rewind.
    long records_ = 0;
};

class ConsoleUnit final : public Unit {
public:
    // Diagnostics print a negative unit as "*".
    int number() const override { return -1; }
    bool is_console() const override { return true; }
    const std::string& name() const override { return name_; }
    long records_read() const override { return records_; }
    IoStatus next_record(std::string& bytes) override {
        // Pending output, such as a prompt just written, appears before the program waits on the
        // keyboard.
        flush_all();
        const detail::StdinLine got = detail::read_stdin_line(bytes);
        if (got == detail::StdinLine::end) return IoStatus::end_of_file;
        if (got == detail::StdinLine::too_long) detail::fail(*this, detail::record_too_long_text(records_ + 1));
        ++records_;
        return IoStatus::ok;
    }
    void write_record(std::string_view bytes) override {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // Console records end with LF alone, unlike the CR LF of files.
        std::fputc('\n', stdout);
    }
    void flush() override { std::fflush(stdout); }

private:
    std::string name_ = "(keyboard)";
    long records_ = 0;
};

// Units live for the whole run (never destroyed), so references that
// programs keep stay valid across close and open.
std::map<int, std::unique_ptr<FileUnit>>& table() {
    // The map is created on first use and never deleted, so the exit handler can still walk it.
    static auto* t = [] {
        // Everything written reaches its file even when main simply returns.
        std::atexit([] { close_all(); });
        return new std::map<int, std::unique_ptr<FileUnit>>();
    }();
    return *t;
}

// A unit number keeps its object for the run: the first use makes an unconnected unit, later uses
// return the same one.
FileUnit& slot(int n) {
    auto& t = table();
    auto it = t.find(n);
    if (it != t.end()) return *it->second;
    return *t.emplace(n, std::make_unique<FileUnit>(n)).first->second;
}

void connect(FileUnit& u, std::string_view name) {
    int n = u.number();
    // The trimmed name as the program gave it is the unit's name in messages; found carries the
    // disk spelling only when it differs.
    std::string given(trim_right(name));
    Resolved r = resolve(name);
    if (const char* why = name_fault(r)) detail::fail_at(n, given, {}, std::string("cannot open file: ") + why);
    std::string found = r.path != r.given ? r.path : std::string();
    if (r.exists && r.is_dir) detail::fail_at(n, given, found, "cannot open file: name is a folder");
    // Opening the file already on this unit again, under any spelling, returns at once with the
    // unit's name unchanged.
    if (r.exists && u.connected()) {
        struct stat st;
        if (::stat(r.path.c_str(), &st) == 0 && u.same_file(st)) return;  // position kept
    }
    // Any other file on the unit is closed first, writing out its held output.
    u.detach();
    bool readonly = false;
    // A missing file is created here; the process umask reduces the mode.
    int fd = ::open(r.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A file that exists but cannot be written is opened read-only, and a later write on the unit
    // ends the run with "file is read-only".
    if (fd < 0 && (errno == EACCES || errno == EROFS) && r.exists) {
        fd = ::open(r.path.c_str(), O_RDONLY | O_CLOEXEC);
        readonly = true;
    }
    if (fd < 0) {
        int err = errno;
        detail::fail_at(n, given, found,
                        err == EACCES ? std::string("cannot open file: permission denied")
                                      : std::string("cannot open file: ") + std::strerror(err));
    }
    u.attach(fd, given, r, readonly);
}

void FileUnit::ensure_connected() {
    if (fd_ >= 0) return;
    flush_all();
    // A unit used without open() connects to "fort.N", resolved from the working folder.
    connect(*this, "fort." + std::to_string(n_));
}

}  // namespace

// ------------------------------------------------------------- interface

Unit& open(int n, std::string_view name) {
    flush_all();
    FileUnit& u = slot(n);
    connect(u, name);
    return u;
}

namespace {
// Connects a result file, refusing one that another unit holds open.
FileUnit& connect_result(int n, std::string_view name) {
    flush_all();
    FileUnit& u = slot(n);
    connect(u, name);
    // Emptying a file that another unit is reading (a data set named like a
    // result file) would destroy the operator's input.
    struct stat st;
    // Compared by device and inode, so the same file on another unit under any spelling or link
    // ends the run.
    if (u.connected() && ::stat(u.path().c_str(), &st) == 0)
        for (auto& [other, f] : table())
            if (other != n && f->same_file(st))
                detail::fail(u, "cannot replace file: it is the file open on unit " + std::to_string(other));
    return u;
}
}  // namespace

Unit& open_replace(int n, std::string_view name) {
    FileUnit& u = connect_result(n, name);
    // The file is cut to empty at once, before any write.
    u.empty();
    return u;
}

Unit& open_replace_held(int n, std::string_view name) {
    FileUnit& u = connect_result(n, name);
    // Nothing reaches the file until release_held() or a close.
    u.hold();
    return u;
}

void release_held() {
    for (auto& [n, u] : table()) u->release();
}


void close(int n) {
    auto& t = table();
    auto it = t.find(n);
    // A number never used is not created just to be closed, and closing an unconnected unit does
    // nothing.
    if (it != t.end()) it->second->detach();
}

Unit& unit(int n) { return slot(n); }

Unit& console() {
    static ConsoleUnit* c = new ConsoleUnit();
    return *c;
}

bool file_exists(std::string_view name) {
    flush_all();
    Resolved r = resolve(name);
    // Resolution ignores case, so "DATA.TXT" finds "data.txt"; a blank or unresolvable name gives
    // false, not an error.
    return r.status == Resolved::ok && r.exists && !r.is_dir;
}

bool folder_exists(std::string_view name) {
    flush_all();
    Resolved r = resolve(name);
    return r.status == Resolved::ok && r.exists && r.is_dir;
}

void rename_file(std::string_view from, std::string_view to) {
    flush_all();
    std::string given(trim_right(from));
    Resolved f = resolve(from), t = resolve(to);
    // Messages show the disk spelling only when the source resolved to another one.
    std::string found = f.status == Resolved::ok && f.path != f.given ? f.path : std::string();
    auto fail = [&](std::string_view why) {
        detail::fail_at(detail::kNoUnit, given, found,
                        "cannot rename file to " + quote(trim_right(to), std::string_view::npos) + ": " +
                            std::string(why));
    };
    if (const char* why = name_fault(f)) fail(why);
    if (!f.exists) fail("file does not exist");
    if (f.is_dir) fail("name is a folder");
    // Checked before name_fault(t) so that a missing target folder gets its own wording.
    if (t.status == Resolved::folder_missing) fail("target folder does not exist");
    if (const char* why = name_fault(t)) fail(why);
    if (t.exists && t.is_dir) fail("target is a folder");
    // A unit on the source must not keep writing to the moved file, and one
    // on the target would hold the replaced one: both are closed.
    struct stat fs, ts;
    // Units are matched by device and inode, so one open under any name of either file is closed
    // before the rename.
    bool have_f = ::stat(f.path.c_str(), &fs) == 0;
    bool have_t = t.exists && ::stat(t.path.c_str(), &ts) == 0;
    for (auto& [n, u] : table())
        if ((have_f && u->same_file(fs)) || (have_t && u->same_file(ts))) u->detach();
    // The target path uses the disk spelling where it exists, so an existing target in another
    // case is the one replaced.
    if (::rename(f.path.c_str(), t.path.c_str()) != 0) fail(std::strerror(errno));
}

void make_folder(std::string_view name) {
    flush_all();
    Resolved r = resolve(name);
    // Nothing happens for a bad name or an existing file or folder, and a mkdir() failure is
    // ignored; only the last component can be made, since a missing folder before it gives
    // folder_missing.
    if (r.status != Resolved::ok || r.exists) return;
    (void)::mkdir(r.path.c_str(), 0777);
}

void flush_all() {
    // Units are visited in number order, the map's key order.
    for (auto& [n, u] : table()) u->flush();
    std::fflush(stdout);
}

void close_all() {
    // Each unit writes its held output before it is closed.
    for (auto& [n, u] : table()) u->detach();
    std::fflush(stdout);
}

namespace detail {

void discard_held() {
    // Called by the end of a failing run and by stop_with_message() before units are closed, so
    // held results never reach their files then.
    for (auto& [n, u] : table()) u->discard();
}

std::string_view found_as(const Unit& u) {
    if (u.is_console()) return {};
    auto& f = static_cast<const FileUnit&>(u);
    // Empty unless the unit is connected and the disk spelling differs from the name as given.
    if (!f.connected() || f.path() == f.given()) return {};
    return f.path();
}

std::string end_of_file_text(const Unit& u) {
    if (u.is_console()) return "end of input at the keyboard";
    auto& f = static_cast<const FileUnit&>(u);
    // records_read() counts from the last open or rewind; a file the open created, never written
    // and with nothing read, gets the wording that explains why it is empty.
    if (f.created() && u.records_read() == 0)
        return "end of file during read (file did not exist and was created empty)";
    return "end of file during read (file has " + std::to_string(u.records_read()) + " records)";
}

}  // namespace detail
}  // namespace rt
