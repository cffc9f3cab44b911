// Matching a file name against the patterns' suffixes, ignoring case, and the
// patterns joined into one ";"-separated filter, whole or with some removed.

#include "utils/filesystem/filetypes.h"

#include "utils/filesystem/pathgrammar.h"

#include <strings.h>

namespace {

bool endsWithIgnoringCase(const std::string &name, const std::string &suffix)
{
    // The length test comes first because otherwise the pointer would start before the name. An
    // empty suffix fits any name; "Photo.JPG" ends with ".jpg".
    return name.size() >= suffix.size() && ::strncasecmp(name.data() + name.size() - suffix.size(),
                                                         suffix.data(), suffix.size()) == 0;
}

} // namespace

bool FileTypes::match(const utils::path &p) const
{
    // Only the file name is compared, so folder names can't cause a match. One fitting piece of
    // any entry is enough, and an empty list matches nothing.
    const std::string name = p.getFileNameA();
    for (const auto &ext : *this)
        for (const auto &piece : utils::pathgrammar::filterPieces(ext.patterns))
            if (endsWithIgnoringCase(name, piece))
                return true;
    return false;
}

std::string FileTypes::getFilterString() const
{
    std::string out;
    for (const auto &ext : *this) {
        // Patterns may already end in ';', so one is added only where needed: "a;" and "b" join to
        // "a;b".
        if (!out.empty() && out.back() != ';')
            out += ';';
        out += ext.patterns;
    }
    if (!out.empty() && out.back() == ';')
        out.pop_back();
    return out;
}

std::string FileTypes::getFilterString(const std::string &remove) const
{
    std::string out = getFilterString();
    size_t start = 0;
    while (start < remove.size()) {
        size_t semi = remove.find(';', start);
        // The last piece runs to the end of the list, so no closing ';' is needed; start then
        // passes the size and the loop ends.
        if (semi == std::string::npos)
            semi = remove.size();
        const std::string piece = remove.substr(start, semi - start);
        if (!piece.empty()) {
            const size_t at = out.find(piece);
            if (at != std::string::npos)
                out.erase(at, piece.size());
        }
        start = semi + 1;
    }
    return out;
}
