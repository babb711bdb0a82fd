// Shared run-time of the suite: record input and output, file units, names,
// pauses and the ends of a run. Every program of the suite reads and writes
// its files only through this header, so that all of them agree byte for byte
// on what a record is.
//
// Records
//   Every record written to a file ends in CR LF; console records end in LF.
//   Input accepts CR LF and LF (a last record without its end is a record;
//   a CR that ends it is its line end).
//   An input record longer than 1048576 bytes (without its end) is a
//   run-time failure: only a device that never ends a record makes one.
//   Texts are bytes (Latin-1 accents are single bytes; NUL bytes inside
//   records are kept). There is no carriage control.
//
// Units
//   Files are connected to numbered units. open() is "status unknown": a
//   missing file is created empty (its folder must exist), an existing one is
//   kept; the first write after the open or after reads cuts the file at the
//   current position, so open-then-close leaves a file unchanged and a file
//   read to its end and then written is appended to (a last record that had
//   no end is given one first). Opening another file on a
//   unit closes the old one; re-opening the same file keeps its position; a
//   file re-opened after close() starts at its first record. A unit used
//   without open() (or after close()) writes to / reads from "fort.<n>" in the
//   working folder. One file may be connected to two units; every output unit
//   is flushed before any open, exists query, pause or console read. A file
//   that may not be written is opened for reading; a write to it fails. The
//   Unit& of a number stays valid for the whole run. Output is buffered:
//   flush_all() / close() / stop() put it on disk (and so does a return from
//   main).
//
// Names
//   Trailing blanks of a name are dropped (leading ones kept), "\" and "/"
//   both separate folders, each component is matched exactly first and
//   otherwise without regard to ASCII case (several matches: the bytewise
//   smallest); a new file keeps the spelling the program composed. Folders are
//   never created by open(); make_folder() creates one level with mkdir(2) and
//   ignores the result. folder_exists() resolves a name the same way.
//   rename_file(from, to) resolves both names like open(): `from` must exist;
//   an existing `to` (in any spelling) is replaced in one step by rename(2),
//   a missing one takes the spelling the program composed. Units connected
//   to either file are flushed and closed first. A failure is a run-time
//   failure (exit 2) with the line
//     <Program>: run-time error: cannot rename file to "<to>": <why>; file "<from>"
//   followed by ` (found as "<path>")` as for units; <why> is one of
//     file does not exist | name is a folder | folder does not exist |
//     blank file name | invalid character in file name |
//     target is a folder | target folder does not exist | <system error text>
//
// Free-form input (read_list)
//   A read starts at the next record and continues over records. Blanks, tabs,
//   commas and record ends separate values; a slash ends the read and leaves
//   the remaining items unchanged; the rest of the last record is skipped.
//   Quoted texts ('..' or "..", doubled quote = one quote, may go on over a
//   record end) and unquoted texts (ending at a blank, comma or slash); r*c
//   repeat counts, r* and empty comma fields are null values (item unchanged).
//   Integers: sign and digits, 32 bits. Reals: 1.5, .5, 5., 1e3, 1.5D2, 1.5+2,
//   NaN, Inf; single-precision items are converted straight from the decimal
//   text. Logicals: T or F, optionally after a point (.TRUE., f). A read with
//   no items passes over one record. The span overloads take a list of items
//   whose length is known only at run time (e.g. ReadItem::text over a
//   buffer) and read exactly as the brace-list forms do.
//
// Fixed-width input (read_fmt)
//   Aw takes w bytes (the rightmost n when w > the text length n, blank-filled
//   when shorter; A alone: w = n); Iw ignores blanks (an all-blank field is 0);
//   wX skips; "/" goes to the next record; a short record reads as blanks.
//   The record a read ends in is consumed.
//
// Output
//   Fixed-width layouts in the notation "(5X,' TEXT=',I3,2F10.3/100(E9.3,1X))"
//   (Iw, Iw.m, Fw.d, Ew.d, Gw.d, Aw, A, Lw, wX, quoted literals, slashes,
//   repeat counts, groups; a write stops at the first data field without an
//   item, and starts a new record at the last top-level group when items
//   remain). Numbers are rounded on their exact binary value, exact ties away
//   from zero; "-" only for values below zero (never for -0.0); asterisks fill
//   a field a value does not fit; the 0 before the point is left out when only
//   that makes it fit; NaN, Infinity/Inf are right-aligned. Ew.d: "0.ddd" and
//   "E+dd" (beyond 99: "0.ddd-119"). Aw right-aligns a shorter text and cuts a
//   longer one; X writes blanks also at the end of a record. Free-form output:
//   12 characters an integer, 15 a float, 24 a double, 2 a logical (" T"),
//   texts unchanged with one leading blank at the start of a record, no
//   separators, a new record before an item would pass column 80, a write
//   with no items writes an empty record. A float (double) in free form is
//   F11.x (F19.x) and 4 (5) blanks for 0.1 <= |rounded value| < 1e7 (1e15),
//   otherwise "d.ddddddd" and "E+dd" ("d.ddd..15" and "E+ddd").
//
// Ends of a run (exit status 0 normal, 1 a program's own check, 2 run-time)
//   stop(0) normal end, writes no text. stop_with_message(text): the program's
//   own check; "<Program>: <text>" on stderr, exit 1. A run-time failure
//   writes one line on stderr and exits 2:
//     <Program>: run-time error: <what>; unit <n>, file "<name>"
//   followed by ` (found as "<path>")` when the name was found in another
//   spelling; the console is unit * with file "(keyboard)". <what> is one of
//     end of file during read (file has N records)
//     end of file during read (file did not exist and was created empty)
//     end of input at the keyboard
//     cannot convert "<value>" to integer|real|logical[: out of range] (record N)
//     cannot convert "<field>" to integer (record N, columns a-b)   (read_fmt)
//     record longer than 1048576 bytes (record N)   (no number at a pause)
//     cannot open file: folder does not exist | name is a folder |
//       blank file name | invalid character in file name |
//       permission denied | <system error text>
//     cannot write: file is read-only | <system error text>
//     cannot read: <system error text>
//     a <kind> cannot be written with an <X> field   (item/layout mismatch)
//     layout "<layout>" has items left but no field to repeat for them
//   Values, fields and names in these lines are quoted by quote(): control
//   bytes as \xNN, a value or field cut to its first 60 characters.
//   An exception that the program does not catch ends the run the same way
//   (init() installs this), with one of the lines
//     <Program>: run-time error: not enough memory
//     <Program>: run-time error: unexpected failure: <what the exception says>
//     <Program>: run-time error: unexpected failure
//   (and "unexpected end of the run" for a terminate without an exception).
//   Everything written so far (files and console) is flushed first.
//
// Pause and keyboard
//   pause(text) writes the text (or pause_prompt()) and reads a line: an
//   empty or blank line continues; a non-empty line is run by the command
//   interpreter only when standard input is a terminal, then the text is
//   written again; otherwise the line is passed over and the pause reads on.
//   End of input continues the run. A keyboard read (read_fmt/read_list on
//   console()) that meets the end of input is a run-time failure.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace rt {

// ---------------------------------------------------------------- texts

// A fixed-length text (blank-filled, byte exact, NULs allowed).
template <std::size_t N>
class Text {
public:
    Text() { bytes_.fill(' '); }
    Text(std::string_view s) { assign(s); }  // NOLINT: implicit like a literal assignment
    Text& operator=(std::string_view s) { assign(s); return *this; }
    std::string_view view() const { return {bytes_.data(), N}; }
    std::string_view trimmed() const {
        std::size_t n = N;
        while (n > 0 && bytes_[n - 1] == ' ') --n;
        return {bytes_.data(), n};
    }
    char* data() { return bytes_.data(); }
    const char* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }
    bool operator==(const Text&) const = default;

private:
    void assign(std::string_view s) {
        bytes_.fill(' ');
        for (std::size_t i = 0; i < N && i < s.size(); ++i) bytes_[i] = s[i];
    }
    std::array<char, N> bytes_{};
};

std::string fit(std::string_view s, std::size_t width);  // cut or blank-fill on the right
std::string_view trim_right(std::string_view s);         // without trailing blanks
std::string digits(long value, int width);               // zero-padded: digits(7,3) == "007"
// A text from the input as a message quotes it: in double quotes, control
// bytes (0-31, 127, 128-159) written as \xNN, and when longer than `most`
// characters only the first `most`, followed by `..." (N characters)` after
// the closing quote, so that a token of 100 kB or one full of NUL bytes
// still makes one readable line.
std::string quote(std::string_view s, std::size_t most = 60);
// A file name as a message shows it: whole, without trailing blanks, in the
// same quotes and escapes (names come partly from the input).
std::string quote_name(std::string_view name);
// Longest input record, in bytes. No real record comes near it; beyond it the
// input is taken for an endless device (a record that never ends would
// otherwise take all memory), and the read fails.
inline constexpr std::size_t kMaxRecord = std::size_t{1} << 20;

// ---------------------------------------------------------------- process

// First call of every main: names the program in its diagnostics and makes
// an uncaught exception a run-time failure.
void init(std::string_view program_name);
const std::string& program_name();
[[noreturn]] void stop(int status = 0);    // flush and close all units; writes no text
// A program's own check failed: flush, write "<Program>: <message>" on stderr,
// close all units, exit `status` (1; 2 where the check words a run-time
// failure of an input in the program's own terms).
[[noreturn]] void stop_with_message(std::string_view message, int status = 1);
// "<Program>: warning: <text>" on stderr; results and exit status unchanged.
void warn(std::string_view text);
void pause(std::string_view text = {});
std::string_view pause_prompt();           // the fixed prompt of a pause without text

// ---------------------------------------------------------------- units

enum class IoStatus { ok, end_of_file, error };

class Unit;

Unit& open(int unit, std::string_view name);  // status unknown
// Like open(), but the file is emptied at once (a result file that must not
// keep an earlier run's records even when this run writes nothing to it).
// A file that another unit holds open is never emptied: that is a run-time
// failure, so an input named like a result file survives.
Unit& open_replace(int unit, std::string_view name);
// Like open_replace(), but the file is left as it is and what is written is
// held in memory until release_held(), so that input refused by the
// program's own check (stop_with_message) or a run-time failure leaves an
// earlier run's results as they were (a file the open created is removed).
// A normal end of the run, and release_held(), write the file as
// open_replace() would have.
Unit& open_replace_held(int unit, std::string_view name);
void release_held();
void close(int unit);                          // keep; no effect when not connected
Unit& unit(int n);                             // connected unit, or its default file
Unit& console();                               // stdout / stdin
bool file_exists(std::string_view name);       // existing non-folder, any case
bool folder_exists(std::string_view name);     // existing folder, any case
// Moves `from` onto `to` (replacing an existing `to` atomically); see Names.
void rename_file(std::string_view from, std::string_view to);
void make_folder(std::string_view name);       // one level, result ignored
void flush_all();
void close_all();

class Unit {
public:
    virtual ~Unit() = default;
    virtual int number() const = 0;            // -1 for the console
    virtual bool is_console() const = 0;
    virtual const std::string& name() const = 0;  // as the program gave it
    virtual long records_read() const = 0;
    // Raw record without its end; end_of_file when there is none.
    virtual IoStatus next_record(std::string& bytes) = 0;
    virtual void write_record(std::string_view bytes) = 0;
    virtual void flush() = 0;
};

// ---------------------------------------------------------------- items

// A logical for output (kept apart from bool so a pointer never prints as T).
struct Logical {
    bool value;
};

class ReadItem {
public:
    enum class Kind { integer, single, real, logical, text, integers, singles, reals };
    ReadItem(int& v) : kind_(Kind::integer), p_(&v), n_(1) {}
    ReadItem(float& v) : kind_(Kind::single), p_(&v), n_(1) {}
    ReadItem(double& v) : kind_(Kind::real), p_(&v), n_(1) {}
    ReadItem(bool& v) : kind_(Kind::logical), p_(&v), n_(1) {}
    template <std::size_t N>
    ReadItem(Text<N>& t) : kind_(Kind::text), p_(t.data()), n_(N) {}
    ReadItem(std::span<int> s) : kind_(Kind::integers), p_(s.data()), n_(s.size()) {}
    ReadItem(std::span<float> s) : kind_(Kind::singles), p_(s.data()), n_(s.size()) {}
    ReadItem(std::span<double> s) : kind_(Kind::reals), p_(s.data()), n_(s.size()) {}
    // Any contiguous container of int, float or double (std::vector, std::array).
    template <class C>
        requires requires(C& c) { std::span<typename C::value_type>(c); } &&
                 (std::is_same_v<typename C::value_type, int> || std::is_same_v<typename C::value_type, float> ||
                  std::is_same_v<typename C::value_type, double>)
    ReadItem(C& c) : ReadItem(std::span<typename C::value_type>(c)) {}
    // A text of fixed length n held elsewhere (blank-filled on assignment).
    static ReadItem text(char* p, std::size_t n) { return ReadItem(Kind::text, p, n); }

    Kind kind() const { return kind_; }
    void* pointer() const { return p_; }
    std::size_t count() const { return n_; }

private:
    ReadItem(Kind k, void* p, std::size_t n) : kind_(k), p_(p), n_(n) {}
    Kind kind_;
    void* p_;
    std::size_t n_;
};

class WriteItem {
public:
    enum class Kind { integer, single, real, logical, text, integers, singles, reals };
    WriteItem(int v) : kind_(Kind::integer), i_(v) {}
    WriteItem(long v) : kind_(Kind::integer), i_(v) {}
    WriteItem(long long v) : kind_(Kind::integer), i_(v) {}
    WriteItem(unsigned v) : kind_(Kind::integer), i_(v) {}
    WriteItem(unsigned long v) : kind_(Kind::integer), i_(static_cast<long long>(v)) {}
    WriteItem(float v) : kind_(Kind::single), x_(v) {}
    WriteItem(double v) : kind_(Kind::real), x_(v) {}
    WriteItem(Logical v) : kind_(Kind::logical), i_(v.value ? 1 : 0) {}
    WriteItem(bool) = delete;  // say Logical{b}
    WriteItem(const char* s) : kind_(Kind::text), s_(s) {}
    WriteItem(std::string_view s) : kind_(Kind::text), s_(s) {}
    WriteItem(const std::string& s) : kind_(Kind::text), s_(s) {}
    template <std::size_t N>
    WriteItem(const Text<N>& t) : kind_(Kind::text), s_(t.view()) {}
    WriteItem(std::span<const int> s) : kind_(Kind::integers), p_(s.data()), n_(s.size()) {}
    WriteItem(std::span<const float> s) : kind_(Kind::singles), p_(s.data()), n_(s.size()) {}
    WriteItem(std::span<const double> s) : kind_(Kind::reals), p_(s.data()), n_(s.size()) {}
    // Any contiguous container of int, float or double (std::vector, std::array).
    template <class C>
        requires requires(const C& c) { std::span<const typename C::value_type>(c); } &&
                 (std::is_same_v<typename C::value_type, int> || std::is_same_v<typename C::value_type, float> ||
                  std::is_same_v<typename C::value_type, double>)
    WriteItem(const C& c) : WriteItem(std::span<const typename C::value_type>(c)) {}

    Kind kind() const { return kind_; }
    long long integer() const { return i_; }
    double real() const { return x_; }
    std::string_view text() const { return s_; }
    const void* pointer() const { return p_; }
    std::size_t count() const { return n_; }

private:
    Kind kind_;
    long long i_ = 0;
    double x_ = 0;
    std::string_view s_;
    const void* p_ = nullptr;
    std::size_t n_ = 0;
};

// ---------------------------------------------------------------- free-form

void read_list(Unit& u, std::initializer_list<ReadItem> items);          // failure ends the run
IoStatus read_list_status(Unit& u, std::initializer_list<ReadItem> items);
void read_list(Unit& u, std::span<const ReadItem> items);
IoStatus read_list_status(Unit& u, std::span<const ReadItem> items);
void skip_record(Unit& u);                                                // a read with no items
void write_list(Unit& u, std::initializer_list<WriteItem> items);

template <class... T>
void read(Unit& u, T&&... items) { read_list(u, {ReadItem(items)...}); }
template <class... T>
void write(Unit& u, const T&... items) { write_list(u, {WriteItem(items)...}); }

// ---------------------------------------------------------------- fixed-width

class Format {
public:
    explicit Format(std::string_view layout);  // throws std::invalid_argument when malformed
    ~Format();
    Format(const Format&);
    Format& operator=(const Format&);
    struct Impl;
    const Impl& impl() const { return *impl_; }

private:
    Impl* impl_;
};

void write_fmt(Unit& u, const Format& f, std::initializer_list<WriteItem> items);
void read_fmt(Unit& u, const Format& f, std::initializer_list<ReadItem> items);
IoStatus read_fmt_status(Unit& u, const Format& f, std::initializer_list<ReadItem> items);
// The records a layout makes of the items, each followed by "\n" (for tests
// and for programs that build a record before writing it). An item that does
// not suit its field throws std::invalid_argument here; in write_fmt and
// read_fmt it is a run-time failure.
std::string format_records(const Format& f, std::initializer_list<WriteItem> items);

// Single fields, pure; the append_ forms add to a buffer without allocating
// per value (hot output loops).
namespace edit {
std::string I(long long v, int w, int m = -1);
std::string F(double x, int w, int d);
std::string E(double x, int w, int d);
std::string A(std::string_view s, int w);
std::string L(bool b, int w);
void append_I(std::string& out, long long v, int w, int m = -1);
void append_F(std::string& out, double x, int w, int d);
void append_E(std::string& out, double x, int w, int d);
// Fw.d, or Fw.d' with only as many decimals dropped as the value needs to fit
// (a long run's clock, a large volume): the field keeps its width, so the
// columns after it never move. Asterisks only when not even Fw.0 fits.
int F_fit_decimals(double x, int w, int d);
std::string F_fit(double x, int w, int d);
void append_F_fit(std::string& out, double x, int w, int d);
std::string list(int v);        // free-form integer, 12 characters
std::string list(long long v);
std::string list(float x);      // free-form single, 15 characters
std::string list(double x);     // free-form double, 24 characters
std::string list(Logical b);    // 2 characters
// The free-form text without its blanks, as a message shows a number.
std::string bare(long long v);
std::string bare(float x);
std::string bare(double x);
// The shortest text that reads back to the same double (no field, no blanks).
std::string exact(double x);
}  // namespace edit

}  // namespace rt
