// Stand-ins for run-time services that rt.hpp lacks (folder test, replacing a
// file, a free-form read of a variable number of texts). Keep them minimal and
// replace them by the run-time's own as soon as it offers them.
#include "inputs.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace metfield {

namespace {

std::string folded(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool is_folder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Resolved {
    std::string path;          // on-disk spelling where found, as composed otherwise
    bool exists = false;       // the last component exists
    bool folder_found = true;  // every folder on the way exists
};

// Exact spelling first, then the bytewise-smallest name that matches without
// regard to ASCII case, component by component.
Resolved resolve(std::string_view name)
{
    std::string n(rt::trim_right(name));
    for (char& c : n)
        if (c == '\\') c = '/';
    std::vector<std::string> parts;
    std::size_t p = 0;
    while (p <= n.size()) {
        const std::size_t q = std::min(n.find('/', p), n.size());
        std::string part = n.substr(p, q - p);
        if (!part.empty() && part != ".") parts.push_back(part);
        p = q + 1;
    }
    std::string cur = !n.empty() && n[0] == '/' ? "/" : "";
    auto join = [&](const std::string& c) {
        return cur.empty() ? c : cur.back() == '/' ? cur + c : cur + "/" + c;
    };
    Resolved r;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string cand = join(parts[i]);
        struct stat st;
        if (::lstat(cand.c_str(), &st) == 0) {
            cur = cand;
            continue;
        }
        std::string best;
        if (DIR* d = ::opendir(cur.empty() ? "." : cur.c_str())) {
            const std::string want = folded(parts[i]);
            while (const dirent* e = ::readdir(d)) {
                const std::string entry = e->d_name;
                if (folded(entry) != want) continue;
                if (!last && !is_folder(join(entry))) continue;
                if (best.empty() || entry < best) best = entry;
            }
            ::closedir(d);
        }
        if (best.empty()) {
            r.path = cand;
            r.folder_found = last;
            return r;
        }
        cur = join(best);
    }
    r.path = cur;
    r.exists = true;
    return r;
}

}  // namespace

bool folder_exists(std::string_view name)
{
    const Resolved r = resolve(name);
    return r.exists && is_folder(r.path);
}

void replace_file(std::string_view from, std::string_view to)
{
    const Resolved f = resolve(from), t = resolve(to);
    if (!f.exists || !t.folder_found || std::rename(f.path.c_str(), t.path.c_str()) != 0)
        rt::stop_with_message("cannot replace file \"" + std::string(rt::trim_right(to)) + "\" with \"" +
                              std::string(rt::trim_right(from)) + "\": " + std::strerror(errno));
}

std::vector<std::string> read_texts(rt::Unit& u, std::size_t count, std::size_t width)
{
    std::vector<std::string> out(count, std::string(width, ' '));
    std::string rec;
    std::size_t k = 0;
    while (k < count) {
        if (u.next_record(rec) != rt::IoStatus::ok) {
            int more = 0;
            rt::read(u, more);  // the run-time's own end-of-file diagnostic
            return out;
        }
        std::size_t p = 0;
        while (k < count) {
            while (p < rec.size() && (rec[p] == ' ' || rec[p] == '\t' || rec[p] == ',')) ++p;
            if (p == rec.size()) break;
            if (rec[p] == '/') return out;  // a slash ends the read
            std::string value;
            if (rec[p] == '\'' || rec[p] == '"') {
                const char q = rec[p++];
                while (p < rec.size()) {
                    if (rec[p] != q) {
                        value += rec[p++];
                    } else if (p + 1 < rec.size() && rec[p + 1] == q) {
                        value += q;
                        p += 2;
                    } else {
                        ++p;
                        break;
                    }
                }
            } else {
                while (p < rec.size() && rec[p] != ' ' && rec[p] != '\t' && rec[p] != ',' && rec[p] != '/')
                    value += rec[p++];
            }
            out[k++] = rt::fit(value, width);
        }
    }
    return out;
}

}  // namespace metfield
