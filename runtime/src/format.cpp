// Fixed-width layouts: parsed once into a flat list of steps, then run for
// each write or read.
#include "internal.hpp"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <vector>

namespace rt {

struct Op {
    enum Code : unsigned char { I, F, E, G, A, L, X, Slash, Lit, Begin, End } code;
    Op(Code c) : code(c) {}  // NOLINT: steps are written as {Op::Slash}
    int w = 0;    // width (A: 0 = the item's length)
    int d = -1;   // decimals (I: minimum digits, -1 none)
    int rep = 1;  // Begin: repeat count
    int jump = 0; // End: index of its Begin
    // Text a Lit step writes; reading only skips its length.
    std::string lit;
};

// revert is the index of the Begin of the last top-level group, or 0 when there is none; has_data
// tells whether any data field exists at all.
struct Format::Impl {
    std::vector<Op> ops;
    std::size_t revert = 0;  // where a layout starts again when items remain
    bool has_data = false;
    bool revert_has_data = false;  // the part a layout starts again at has a data field
    // Used in error messages; the Parser reads through a view of this copy, so it must be filled
    // before parsing.
    std::string source;
};

namespace {

// Groups nest at most 15 deep, so a Walker's fixed stack of 16 levels is never overrun.
constexpr int kMaxDepth = 16;

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    void run(Format::Impl& f) {
        skip_blanks();
        // The layout may have one enclosing pair of parentheses or none; without them a stray ')'
        // stops list and is reported as trailing text.
        bool outer = peek() == '(';
        if (outer) ++p_;
        list(f, 0);
        if (outer) {
            if (peek() != ')') error("missing closing parenthesis");
            ++p_;
        }
        skip_blanks();
        if (p_ != s_.size()) error("unexpected text after the layout");
        // Computed after parsing because revert only takes its final value at the last top-level
        // group.
        for (std::size_t i = f.revert; i < f.ops.size(); ++i)
            if (f.ops[i].code <= Op::L) f.revert_has_data = true;  // I to L: data fields
    }

private:
    [[noreturn]] void error(const char* what) {
        throw std::invalid_argument(std::string("layout \"") + std::string(s_) + "\": " + what);
    }
    char peek() const { return p_ < s_.size() ? s_[p_] : '\0'; }
    void skip_blanks() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    }
    bool digit() const { return std::isdigit(static_cast<unsigned char>(peek())) != 0; }
    // Reads a non-negative decimal; values that overflow int or exceed 100000000 are rejected.
    int number() {
        if (!digit()) error("a number is missing");
        int v = 0;
        auto r = std::from_chars(s_.data() + p_, s_.data() + s_.size(), v);
        if (r.ec != std::errc() || v > 100000000) error("number out of range");
        p_ = static_cast<std::size_t>(r.ptr - s_.data());
        return v;
    }

    // Parses items until ')' or the end, leaving the ')' to the caller. Commas are optional. A
    // leading count repeats the following group, slash or field; slashes and fields are expanded
    // into that many copies, while a group keeps its count in its Begin step.
    void list(Format::Impl& f, int depth) {
        for (;;) {
            skip_blanks();
            char c = peek();
            if (c == '\0' || c == ')') return;
            if (c == ',') { ++p_; continue; }
            if (c == '/') { ++p_; f.ops.push_back({Op::Slash}); continue; }
            if (c == '\'' || c == '"') { literal(f, c); continue; }
            int rep = 1;
            if (digit()) {
                rep = number();
                skip_blanks();
                c = peek();
            }
            if (c == '(') {
                if (depth + 1 >= kMaxDepth) error("groups nested too deep");
                if (rep < 1) error("a group repeated 0 times");
                ++p_;
                std::size_t begin = f.ops.size();
                Op b{Op::Begin};
                b.rep = rep;
                f.ops.push_back(b);
                // Each top-level group overwrites revert, so the last one is where a layout starts
                // again.
                if (depth == 0) f.revert = begin;
                list(f, depth + 1);
                if (peek() != ')') error("missing closing parenthesis");
                ++p_;
                Op e{Op::End};
                e.jump = static_cast<int>(begin);
                f.ops.push_back(e);
                continue;
            }
            if (c == '/') {
                ++p_;
                for (int i = 0; i < rep; ++i) f.ops.push_back({Op::Slash});
                continue;
            }
            char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            ++p_;
            Op op{Op::X};
            switch (u) {
                // For X the count is the number of blanks in one step: X alone is one column, 3X
                // three.
                case 'X':
                    op.w = rep;
                    f.ops.push_back(op);
                    continue;
                case 'I':
                    op.code = Op::I;
                    op.w = number();
                    if (peek() == '.') { ++p_; op.d = number(); }
                    break;
                case 'F':
                case 'E':
                case 'G':
                    op.code = u == 'F' ? Op::F : u == 'E' ? Op::E : Op::G;
                    op.w = number();
                    if (peek() != '.') error("a field needs its decimals (w.d)");
                    ++p_;
                    op.d = number();
                    if (op.code != Op::F && op.d < 1) error("E and G fields need at least one digit");
                    break;
                case 'A':
                    op.code = Op::A;
                    // A without a width is stored as 0, meaning the item's own length.
                    op.w = digit() ? number() : 0;
                    break;
                case 'L':
                    op.code = Op::L;
                    op.w = number();
                    break;
                default:
                    error("unknown field");
            }
            f.has_data = true;
            // A repeated field becomes rep identical steps, so the Walker needs no counter for it.
            for (int i = 0; i < rep; ++i) f.ops.push_back(op);
        }
    }

    // Reads up to the matching quote; a doubled quote inside stands for one, so 'it''s' gives
    // it's.
    void literal(Format::Impl& f, char q) {
        ++p_;
        Op op{Op::Lit};
        for (;;) {
            if (p_ >= s_.size()) error("unclosed quoted text");
            char c = s_[p_++];
            if (c == q) {
                if (peek() == q) { op.lit.push_back(q); ++p_; continue; }
                break;
            }
            op.lit.push_back(c);
        }
        f.ops.push_back(std::move(op));
    }

    std::string_view s_;
    std::size_t p_ = 0;
};

// Steps through a layout's fields, repeating groups; next() gives the next
// field, literal, X or slash, and null at the layout's end.
class Walker {
public:
    explicit Walker(const Format::Impl& f) : f_(f) {}
    // Begin pushes its count; End decrements it and jumps back past its Begin while repeats
    // remain, otherwise pops. For 2(I3) the steps Begin, I3, End yield I3 twice and then null.
    const Op* next() {
        for (;;) {
            if (pc_ == f_.ops.size()) return nullptr;
            const Op& op = f_.ops[pc_];
            if (op.code == Op::Begin) {
                stack_[sp_++] = {pc_, op.rep};
                ++pc_;
            } else if (op.code == Op::End) {
                if (--stack_[sp_ - 1].left > 0) {
                    pc_ = stack_[sp_ - 1].begin + 1;
                } else {
                    --sp_;
                    ++pc_;
                }
            } else {
                ++pc_;
                return &op;
            }
        }
    }
    // Items remain at the layout's end: start again at its last top-level group.
    void revert() {
        // Restarting at a Begin pushes it again with its full count; with no group, revert is 0
        // and the whole layout restarts.
        pc_ = f_.revert;
        sp_ = 0;
    }

private:
    struct Level {
        std::size_t begin;
        int left;
    };
    const Format::Impl& f_;
    Level stack_[kMaxDepth];
    int sp_ = 0;
    std::size_t pc_ = 0;
};

// ------------------------------------------------------------- items

template <class Item>
class Cursor {
public:
    // i_ is the element index within the current item; the constructor already passes over leading
    // empty arrays.
    Cursor(const Item* begin, const Item* end) : it_(begin), end_(end) { settle(); }
    bool more() const { return it_ != end_; }
    const Item& item() const { return *it_; }
    std::size_t index() const { return i_; }
    void advance() {
        ++i_;
        // Text and scalar items move on after one use, arrays after their count of elements.
        if (it_->kind() == Item::Kind::text || i_ >= it_->count() || scalar()) {
            ++it_;
            i_ = 0;
            settle();
        }
    }

private:
    bool scalar() const {
        auto k = it_->kind();
        return k == Item::Kind::integer || k == Item::Kind::single || k == Item::Kind::real ||
               k == Item::Kind::logical;
    }
    void settle() {  // pass over empty arrays
        while (it_ != end_ && !scalar() && it_->kind() != Item::Kind::text && it_->count() == 0) ++it_;
    }
    const Item* it_;
    const Item* end_;
    std::size_t i_ = 0;
};

const char* field_name(Op::Code c) {
    switch (c) {
        case Op::I: return "I";
        case Op::F: return "F";
        case Op::E: return "E";
        case Op::G: return "G";
        case Op::A: return "A";
        case Op::L: return "L";
        default: return "?";
    }
}

[[noreturn]] void mismatch(const Op& op, const char* item) {
    throw std::invalid_argument(std::string("a ") + item + " cannot be written with an " +
                                field_name(op.code) + " field");
}

// G gets four trailing blanks for its F form and two exponent digits.
void put_real(std::string& rec, const Op& op, double x, bool single) {
    switch (op.code) {
        case Op::F: return detail::put_F(rec, x, op.w, op.d);
        case Op::E: return detail::put_E(rec, x, op.w, op.d);
        case Op::G: return detail::put_G(rec, x, op.w, op.d, 4, 2);
        default: mismatch(op, single ? "single-precision number" : "double-precision number");
    }
}

// Integers may also go to F, E or G as doubles, and integer arrays are read as int. Text under A
// with no width uses its own length. Each call consumes one element.
void put_item(std::string& rec, const Op& op, Cursor<WriteItem>& c) {
    const WriteItem& it = c.item();
    std::size_t i = c.index();
    switch (it.kind()) {
        case WriteItem::Kind::integer:
        case WriteItem::Kind::integers: {
            long long v = it.kind() == WriteItem::Kind::integer ? it.integer()
                                                                 : static_cast<const int*>(it.pointer())[i];
            if (op.code == Op::I) detail::put_I(rec, v, op.w, op.d);
            else if (op.code == Op::F || op.code == Op::E || op.code == Op::G) put_real(rec, op, static_cast<double>(v), false);
            else mismatch(op, "integer");
            break;
        }
        case WriteItem::Kind::single:
            put_real(rec, op, it.real(), true);
            break;
        case WriteItem::Kind::real:
            put_real(rec, op, it.real(), false);
            break;
        case WriteItem::Kind::singles:
            put_real(rec, op, static_cast<const float*>(it.pointer())[i], true);
            break;
        case WriteItem::Kind::reals:
            put_real(rec, op, static_cast<const double*>(it.pointer())[i], false);
            break;
        case WriteItem::Kind::logical:
            if (op.code != Op::L) mismatch(op, "logical");
            detail::put_L(rec, it.integer() != 0, op.w);
            break;
        case WriteItem::Kind::text:
            if (op.code != Op::A) mismatch(op, "text");
            detail::put_A(rec, it.text(), op.w == 0 ? static_cast<int>(it.text().size()) : op.w);
            break;
    }
    c.advance();
}

// Items remain at the layout's end but the part it starts again at takes
// none: going on would never end.
void check_reversion(const Format::Impl& f) {
    if (!f.revert_has_data)
        throw std::invalid_argument("layout \"" + f.source + "\" has items left but no field to repeat for them");
}

// Runs the layout over the items; emit(record) takes each finished record.
template <class Emit>
void run_write(const Format::Impl& f, std::initializer_list<WriteItem> items, std::string& rec, Emit&& emit) {
    Cursor<WriteItem> c(items.begin(), items.end());
    Walker wk(f);
    rec.clear();
    for (;;) {
        const Op* op = wk.next();
        // The output stops when items are used up or the layout has no data field, leaving any
        // items unwritten; otherwise the record ends and the layout starts again at revert.
        if (!op) {
            if (!c.more() || !f.has_data) break;
            check_reversion(f);
            emit(rec);
            rec.clear();
            wk.revert();
            continue;
        }
        switch (op->code) {
            case Op::X: rec.append(static_cast<std::size_t>(op->w), ' '); break;
            case Op::Slash: emit(rec); rec.clear(); break;
            case Op::Lit: rec.append(op->lit); break;
            default:
                // The first data field with no item left ends the output, so literals after it are
                // not written.
                if (!c.more()) goto done;
                put_item(rec, *op, c);
                break;
        }
    }
done:
    // The last record is always emitted, so a layout of only literals, or no items at all, still
    // produces one record.
    emit(rec);
}

// ------------------------------------------------------------- reading

IoStatus run_read(Unit& u, const Format::Impl& f, std::initializer_list<ReadItem> items, bool fail_on_error) {
    // Buffers are reused by each thread across calls.
    thread_local std::string rec;
    thread_local std::string field;
    auto next = [&]() {
        if (u.next_record(rec) == IoStatus::ok) return true;
        // End of input fails through the unit when errors are to be raised or the unit is the
        // console; otherwise the caller gets end_of_file.
        if (fail_on_error || u.is_console()) detail::fail(u, detail::end_of_file_text(u));
        return false;
    };
    // The first record is read before any step, so even an empty item list consumes one.
    if (!next()) return IoStatus::end_of_file;
    Cursor<ReadItem> c(items.begin(), items.end());
    Walker wk(f);
    // col is the 0-based column in rec; X and literals only move it, and literal text is not
    // compared with the record.
    std::size_t col = 0;
    for (;;) {
        const Op* step = wk.next();
        if (!step) {
            if (!c.more() || !f.has_data) break;
            check_reversion(f);
            if (!next()) return IoStatus::end_of_file;
            col = 0;
            wk.revert();
            continue;
        }
        const Op& op = *step;
        switch (op.code) {
            case Op::X: col += static_cast<std::size_t>(op.w); break;
            case Op::Lit: col += op.lit.size(); break;
            case Op::Slash:
                if (!next()) return IoStatus::end_of_file;
                col = 0;
                break;
            default: {
                // Running out of items at a data field ends the read, ignoring the rest of the
                // layout and record.
                if (!c.more()) return IoStatus::ok;
                const ReadItem& it = c.item();
                // A width of 0 reads nothing unless it is an A field for text, which then takes
                // the text's length.
                std::size_t w = op.w > 0 ? static_cast<std::size_t>(op.w)
                                         : (it.kind() == ReadItem::Kind::text ? it.count() : 0);
                // A short record reads as if filled with blanks.
                field.assign(w, ' ');
                if (col < rec.size()) rec.copy(field.data(), std::min(w, rec.size() - col), col);
                // first is the 1-based starting column for error messages: an I5 at col 10 reports
                // columns 11-15.
                std::size_t first = col + 1;
                col += w;
                detail::Conv conv = detail::Conv::ok;
                const char* kind = "integer";
                std::size_t i = c.index();
                switch (it.kind()) {
                    case ReadItem::Kind::text: {
                        if (op.code != Op::A) throw std::invalid_argument("a text is read with an A field");
                        std::size_t n = it.count();
                        std::string_view fv = field;
                        // A field wider than the text keeps its rightmost n characters; a narrower
                        // one is passed whole.
                        if (w >= n) fv = fv.substr(w - n);  // the rightmost n
                        detail::assign_text(static_cast<char*>(it.pointer()), n, fv);
                        break;
                    }
                    default: {
                        std::string digits;
                        // Blanks anywhere in the field are dropped, and a blank numeric field
                        // reads as zero.
                        for (char ch : field)
                            if (ch != ' ') digits.push_back(ch);
                        auto k = it.kind();
                        if (k == ReadItem::Kind::integer || k == ReadItem::Kind::integers) {
                            int& dst = static_cast<int*>(it.pointer())[i];
                            if (digits.empty()) dst = 0;
                            else conv = detail::parse_int(digits, dst);
                        } else if (k == ReadItem::Kind::single || k == ReadItem::Kind::singles) {
                            kind = "real";
                            float& dst = static_cast<float*>(it.pointer())[i];
                            if (digits.empty()) dst = 0;
                            else conv = detail::parse_single(digits, dst);
                        } else if (k == ReadItem::Kind::real || k == ReadItem::Kind::reals) {
                            kind = "real";
                            double& dst = static_cast<double*>(it.pointer())[i];
                            if (digits.empty()) dst = 0;
                            else conv = detail::parse_double(digits, dst);
                        } else {
                            kind = "logical";
                            conv = detail::parse_logical(digits, *static_cast<bool*>(it.pointer()));
                        }
                    }
                }
                if (conv != detail::Conv::ok) {
                    // Without fail_on_error the status is returned and the item is not advanced.
                    if (!fail_on_error) return IoStatus::error;
                    detail::fail_conversion(u, field, kind, conv,
                                            "record " + std::to_string(u.records_read()) + ", columns " +
                                                std::to_string(first) + "-" + std::to_string(first + w - 1));
                }
                c.advance();
            }
        }
    }
    return IoStatus::ok;
}

}  // namespace

// ------------------------------------------------------------- interface

Format::Format(std::string_view layout) : impl_(new Impl) {
    // source is set first because the Parser reads through a view of it; a throwing constructor
    // runs no destructor, so impl_ is deleted here.
    impl_->source = std::string(layout);
    try {
        Parser(impl_->source).run(*impl_);
    } catch (...) {
        delete impl_;
        throw;
    }
}
Format::~Format() { delete impl_; }
// Copies are deep: each Format owns its own Impl.
Format::Format(const Format& o) : impl_(new Impl(*o.impl_)) {}
Format& Format::operator=(const Format& o) {
    if (this != &o) *impl_ = *o.impl_;
    return *this;
}

void write_fmt(Unit& u, const Format& f, std::initializer_list<WriteItem> items) {
    thread_local std::string rec;
    try {
        // Layout and item mismatches throw std::invalid_argument and are reported through the
        // unit; records emitted before then are already written.
        run_write(f.impl(), items, rec, [&](std::string_view r) { u.write_record(r); });
    } catch (const std::invalid_argument& e) {
        detail::fail(u, e.what());
    }
}

std::string format_records(const Format& f, std::initializer_list<WriteItem> items) {
    std::string out, rec;
    // Each record is followed by a newline; exceptions are not caught here and reach the caller.
    run_write(f.impl(), items, rec, [&](std::string_view r) {
        out.append(r);
        out.push_back('\n');
    });
    return out;
}

void read_fmt(Unit& u, const Format& f, std::initializer_list<ReadItem> items) {
    try {
        // Errors fail through the unit, so the status is not needed.
        run_read(u, f.impl(), items, true);
    } catch (const std::invalid_argument& e) {
        detail::fail(u, e.what());
    }
}

IoStatus read_fmt_status(Unit& u, const Format& f, std::initializer_list<ReadItem> items) {
    try {
        // Conversion errors and end of input come back as a status, except end of input on the
        // console; layout and item mismatches still fail through the unit.
        return run_read(u, f.impl(), items, false);
    } catch (const std::invalid_argument& e) {
        detail::fail(u, e.what());
    }
}

}  // namespace rt
