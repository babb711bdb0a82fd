// Free-form input and output, and the conversion of input values.
#include "internal.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace rt {
namespace detail {
namespace {

// Real syntax of the input (D and Q exponents, a sign directly after the
// mantissa, a leading plus) rewritten for std::from_chars.
bool normalise_real(std::string_view tok, std::string& out) {
    // Rewrites tok into out and returns false when nothing is left, as for an empty token or a
    // lone plus sign; the leading plus is dropped because std::from_chars accepts none.
    out.clear();
    if (!tok.empty() && tok[0] == '+') tok.remove_prefix(1);
    bool exponent = false;
    for (std::size_t i = 0; i < tok.size(); ++i) {
        char c = tok[i];
        // An exponent letter becomes 'e' only after a digit or a point, and only once, so "1.5D+3"
        // gives "1.5e+3"; a letter anywhere else is copied as it stands and makes the conversion
        // fail.
        if (c == 'D' || c == 'd' || c == 'Q' || c == 'q' || c == 'E' || c == 'e') {
            if (i > 0 && !exponent && (std::isdigit(static_cast<unsigned char>(tok[i - 1])) || tok[i - 1] == '.')) {
                exponent = true;
                out.push_back('e');
                continue;
            }
        } else if ((c == '+' || c == '-') && i > 0 && !exponent &&
                   (std::isdigit(static_cast<unsigned char>(tok[i - 1])) || tok[i - 1] == '.')) {
            // A sign straight after the mantissa starts an exponent: "2.5-3" becomes "2.5e-3",
            // that is 0.0025; the sign itself is still copied below.
            exponent = true;
            out.push_back('e');
        }
        out.push_back(c);
    }
    return !out.empty();
}

template <class T>
Conv parse_real(std::string_view tok, T& value) {
    // Reused for every conversion on the thread, so a parse allocates only when a token is longer
    // than any before it.
    thread_local std::string norm;
    if (!normalise_real(tok, norm)) return Conv::bad;
    const char* b = norm.data();
    const char* e = b + norm.size();
    T v{};
    auto r = std::from_chars(b, e, v, std::chars_format::general);
    // Text left after the number, as in "1.5x", makes the whole token bad rather than giving a
    // partial value.
    if (r.ptr != e) return Conv::bad;
    // std::from_chars reports overflow and underflow alike; std::strtod on the same text tells
    // them apart by magnitude, since it gives HUGE_VAL on overflow. For a float, "1e39" is range
    // while "1e-50" becomes zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow gives the nearest value (zero); overflow is an error.
        double big = std::strtod(norm.c_str(), nullptr);
        if (std::fabs(big) >= 1) return Conv::range;
        // The zero keeps the sign of the text, so "-1e-400" stores minus zero.
        v = norm[0] == '-' ? -T(0) : T(0);
    } else if (r.ec != std::errc()) {
        return Conv::bad;
    }
    value = v;
    return Conv::ok;
}

// Only space and tab separate values; any other byte belongs to the value.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Conv parse_int(std::string_view tok, int& out) {
    // A plus before a minus is kept so that "+-5" is rejected by std::from_chars, which takes no
    // plus; a lone "+" also stays and is rejected.
    if (tok.size() > 1 && tok[0] == '+' && tok[1] != '-') tok.remove_prefix(1);
    if (tok.empty()) return Conv::bad;
    int v = 0;
    auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
    if (r.ptr != tok.data() + tok.size()) return Conv::bad;
    // A value beyond int, such as "3000000000", is range; on every failure the target keeps its
    // old value.
    if (r.ec == std::errc::result_out_of_range) return Conv::range;
    if (r.ec != std::errc()) return Conv::bad;
    out = v;
    return Conv::ok;
}

Conv parse_single(std::string_view tok, float& out) { return parse_real(tok, out); }
Conv parse_double(std::string_view tok, double& out) { return parse_real(tok, out); }

Conv parse_logical(std::string_view tok, bool& out) {
    // One leading point is skipped and only the next letter decides, so ".TRUE.", "T" and "false"
    // all convert and anything after that letter is ignored.
    if (!tok.empty() && tok[0] == '.') tok.remove_prefix(1);
    if (tok.empty()) return Conv::bad;
    char c = tok[0];
    if (c == 'T' || c == 't') { out = true; return Conv::ok; }
    if (c == 'F' || c == 'f') { out = false; return Conv::ok; }
    return Conv::bad;
}

// Fills exactly n bytes and writes no terminator: with n = 5, "ab" gives "ab" and three blanks,
// "abcdefg" gives "abcde".
void assign_text(char* dst, std::size_t n, std::string_view s) {
    std::size_t k = s.size() < n ? s.size() : n;
    if (k) std::memcpy(dst, s.data(), k);
    if (n > k) std::memset(dst + k, ' ', n - k);
}

// Gives a message such as: cannot convert "1.5x" to real (record 3), with ": out of range" before
// the parenthesis for range, and ends the run through fail().
void fail_conversion(const Unit& u, std::string_view tok, const char* kind, Conv c,
                     std::string_view where) {
    std::string what = "cannot convert ";
    what += quote(tok);
    what += " to ";
    what += kind;
    if (c == Conv::range) what += ": out of range";
    what += " (";
    what += where;
    what += ")";
    fail(u, what);
}

namespace {

// ------------------------------------------------------------- list input

class ListReader {
public:
    // null is a position without a value (an empty comma field or a count with nothing after it),
    // whose target is left as it was; slash skips the rest of the record and the remaining items;
    // eof is end of input, also inside a quoted value.
    enum class Tok { value, null, slash, eof };
    // The buffers are kept from read to read: no allocation per read.
    explicit ListReader(Unit& u) : u_(u), rec_(rec_buffer()), val_(val_buffer()) {}

    Tok next() {
        // A count such as 3*7 returns its first value at once and the other two here without
        // reading further; val_ and quoted_ still hold that value.
        if (repeat_ > 0) {
            --repeat_;
            return repeat_null_ ? Tok::null : Tok::value;
        }
        for (;;) {
            if (!have_) {
                if (!load()) return Tok::eof;
            }
            while (pos_ < rec_.size() && is_blank(rec_[pos_])) ++pos_;
            if (pos_ == rec_.size()) {  // a record end is a blank
                have_ = false;
                continue;
            }
            char c = rec_[pos_];
            // A comma right after a value only ends it, even after blanks or a record end; any
            // other comma is a null, so "1,,2" gives 1, a null and 2, and a comma at the very
            // start of a read gives a null.
            if (c == ',') {
                ++pos_;
                if (after_value_) {
                    after_value_ = false;
                    continue;
                }
                return Tok::null;
            }
            if (c == '/') {
                // Every read builds a new reader that loads a fresh record, so nothing after the
                // slash is ever looked at.
                pos_ = rec_.size();
                return Tok::slash;
            }
            std::size_t j = pos_;
            while (j < rec_.size() && rec_[j] >= '0' && rec_[j] <= '9') ++j;
            long r = 0;
            // Digits followed directly by '*' form a repeat count; a count of zero, or one too
            // large for long, is no count, and the whole text, e.g. "0*5", is read as one value.
            if (j > pos_ && j < rec_.size() && rec_[j] == '*' &&
                std::from_chars(rec_.data() + pos_, rec_.data() + j, r).ec == std::errc() && r > 0) {
                pos_ = j + 1;
                after_value_ = true;
                // A count with nothing after it, as in "3*" or "3*,", stands for that many nulls;
                // after_value_ makes a following comma only its separator.
                if (pos_ == rec_.size() || is_blank(rec_[pos_]) || rec_[pos_] == ',' || rec_[pos_] == '/') {
                    repeat_ = r - 1;
                    repeat_null_ = true;
                    return Tok::null;
                }
                // This fails only when the input ends inside a quoted value.
                if (!value()) return Tok::eof;
                repeat_ = r - 1;
                repeat_null_ = false;
                return Tok::value;
            }
            if (!value()) return Tok::eof;
            after_value_ = true;
            return Tok::value;
        }
    }

    const std::string& text() const { return val_; }
    bool quoted() const { return quoted_; }
    // The count of records loaded so far, which is the record holding the current value, or the
    // last of its records when a quoted value spans several.
    long record() const { return u_.records_read(); }
    Unit& unit() { return u_; }

private:
    bool load() {
        if (u_.next_record(rec_) != IoStatus::ok) return false;
        have_ = true;
        pos_ = 0;
        return true;
    }

    // A value from pos_: quoted (may go on over record ends) or up to a
    // blank, comma, slash or record end.
    bool value() {
        val_.clear();
        char q = rec_[pos_];
        quoted_ = q == '\'' || q == '"';
        if (!quoted_) {
            std::size_t j = pos_;
            while (j < rec_.size() && !is_blank(rec_[j]) && rec_[j] != ',' && rec_[j] != '/') ++j;
            val_.assign(rec_, pos_, j - pos_);
            pos_ = j;
            return true;
        }
        ++pos_;
        // Inside quotes blanks, commas and slashes are kept, a doubled quote stands for one
        // ('it''s' gives it's), and a record end joins the next record with nothing between.
        for (;;) {
            std::size_t k = rec_.find(q, pos_);
            if (k == std::string::npos) {
                val_.append(rec_, pos_, std::string::npos);
                // The input ended before the closing quote: the partial value is dropped and the
                // caller sees end of file.
                if (!load()) return false;
                continue;
            }
            val_.append(rec_, pos_, k - pos_);
            if (k + 1 < rec_.size() && rec_[k + 1] == q) {
                val_.push_back(q);
                pos_ = k + 2;
                continue;
            }
            pos_ = k + 1;
            return true;
        }
    }

    // Both buffers are thread-wide and shared by every ListReader on the thread, so text() stays
    // valid only until the next value is read.
    static std::string& rec_buffer() {
        thread_local std::string b;
        return b;
    }
    static std::string& val_buffer() {
        thread_local std::string b;
        return b;
    }

    Unit& u_;
    std::string& rec_;
    std::string& val_;
    std::size_t pos_ = 0;
    // after_value_: a value was the last thing read, so the next comma is its separator;
    // repeat_null_: whether the repeats left in repeat_ are nulls.
    bool have_ = false, after_value_ = false, quoted_ = false, repeat_null_ = false;
    long repeat_ = 0;
};

// With fail_on_error false, end of file or a bad value is returned instead of ending the run,
// except that end of input at the console always ends it; values stored before a failure stay
// stored.
IoStatus list_read(Unit& u, std::span<const ReadItem> items, bool fail_on_error) {
    // A text is one value however long it is.
    auto elements = [](const ReadItem& it) {
        // A text item is filled by one value, with count() as its length in bytes; other items
        // take count() values.
        return it.kind() == ReadItem::Kind::text ? std::size_t{1} : it.count();
    };
    std::size_t total = 0;
    for (const auto& it : items) total += elements(it);
    auto at_end = [&]() {
        if (fail_on_error || u.is_console()) fail(u, end_of_file_text(u));
        return IoStatus::end_of_file;
    };
    // With no items one record is read and dropped, which is what skip_record() relies on.
    if (total == 0) {
        thread_local std::string skip;
        if (u.next_record(skip) != IoStatus::ok) return at_end();
        return IoStatus::ok;
    }
    // The reader starts on a fresh record, so whatever an earlier read left of its last record is
    // never used.
    ListReader r(u);
    for (const auto& it : items) {
        for (std::size_t i = 0, n = elements(it); i < n; ++i) {
            ListReader::Tok t = r.next();
            if (t == ListReader::Tok::eof) return at_end();
            // A slash leaves this item and all later ones unchanged and still counts as a complete
            // read.
            if (t == ListReader::Tok::slash) return IoStatus::ok;
            if (t == ListReader::Tok::null) continue;
            const std::string& s = r.text();
            Conv c = Conv::ok;
            const char* kind = nullptr;
            switch (it.kind()) {
                case ReadItem::Kind::integer:
                case ReadItem::Kind::integers:
                    kind = "integer";
                    // A quoted value never converts to a number or a logical, not even '5'; only a
                    // text item takes it.
                    c = r.quoted() ? Conv::bad : parse_int(s, static_cast<int*>(it.pointer())[i]);
                    break;
                case ReadItem::Kind::single:
                case ReadItem::Kind::singles:
                    kind = "real";
                    c = r.quoted() ? Conv::bad : parse_single(s, static_cast<float*>(it.pointer())[i]);
                    break;
                case ReadItem::Kind::real:
                case ReadItem::Kind::reals:
                    kind = "real";
                    c = r.quoted() ? Conv::bad : parse_double(s, static_cast<double*>(it.pointer())[i]);
                    break;
                case ReadItem::Kind::logical:
                    kind = "logical";
                    c = r.quoted() ? Conv::bad : parse_logical(s, *static_cast<bool*>(it.pointer()));
                    break;
                case ReadItem::Kind::text:
                    // Text takes the value quoted or not, cut or blank-filled to count() bytes; an
                    // unquoted text ends at its first blank, comma or slash.
                    assign_text(static_cast<char*>(it.pointer()), it.count(), s);
                    break;
            }
            if (c != Conv::ok) {
                if (!fail_on_error) return IoStatus::error;
                fail_conversion(u, s, kind, c, "record " + std::to_string(r.record()));
            }
        }
    }
    return IoStatus::ok;
}

}  // namespace
}  // namespace detail

void read_list(Unit& u, std::initializer_list<ReadItem> items) {
    detail::list_read(u, {items.begin(), items.size()}, true);
}

IoStatus read_list_status(Unit& u, std::initializer_list<ReadItem> items) {
    return detail::list_read(u, {items.begin(), items.size()}, false);
}

void read_list(Unit& u, std::span<const ReadItem> items) { detail::list_read(u, items, true); }

IoStatus read_list_status(Unit& u, std::span<const ReadItem> items) { return detail::list_read(u, items, false); }

void skip_record(Unit& u) { detail::list_read(u, {}, true); }

// ------------------------------------------------------------- list output

void write_list(Unit& u, std::initializer_list<WriteItem> items) {
    // Reused across calls on the thread; each call builds records in rec and writes one whenever
    // the next item would pass 80 bytes, and once more at the end.
    thread_local std::string rec;
    thread_local std::string item;
    rec.clear();
    bool at_start = true;
    auto place = [&](std::string_view s, bool text) {
        // With 70 bytes placed, a 15-byte number makes 85 and goes to a new record; an item alone
        // on its record is never split, so a long text may pass 80 bytes.
        if (!at_start && rec.size() + s.size() > 80) {
            u.write_record(rec);
            rec.clear();
            at_start = true;
        }
        // Numbers bring their own leading blanks from their right-aligned fields and logicals
        // carry " T" or " F"; a text gets one blank only when it starts a record, so a text placed
        // after another item is joined to it directly.
        if (text && at_start) rec.push_back(' ');
        rec.append(s);
        at_start = false;
    };
    for (const auto& it : items) {
        switch (it.kind()) {
            case WriteItem::Kind::integer:
                item.clear();
                detail::put_list_int(item, it.integer());
                place(item, false);
                break;
            case WriteItem::Kind::single:
                item.clear();
                detail::put_list_single(item, static_cast<float>(it.real()));
                place(item, false);
                break;
            case WriteItem::Kind::real:
                item.clear();
                detail::put_list_double(item, it.real());
                place(item, false);
                break;
            case WriteItem::Kind::logical:
                place(it.integer() ? " T" : " F", false);
                break;
            case WriteItem::Kind::text:
                place(it.text(), true);
                break;
            case WriteItem::Kind::integers:
                for (std::size_t i = 0; i < it.count(); ++i) {
                    item.clear();
                    detail::put_list_int(item, static_cast<const int*>(it.pointer())[i]);
                    place(item, false);
                }
                break;
            case WriteItem::Kind::singles:
                for (std::size_t i = 0; i < it.count(); ++i) {
                    item.clear();
                    detail::put_list_single(item, static_cast<const float*>(it.pointer())[i]);
                    place(item, false);
                }
                break;
            case WriteItem::Kind::reals:
                for (std::size_t i = 0; i < it.count(); ++i) {
                    item.clear();
                    detail::put_list_double(item, static_cast<const double*>(it.pointer())[i]);
                    place(item, false);
                }
                break;
        }
    }
    // The last record is always written, so a call with no items writes an empty record.
    u.write_record(rec);
}

}  // namespace rt
