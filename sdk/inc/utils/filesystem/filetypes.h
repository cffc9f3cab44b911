/*
 * Pairs wildcard patterns with a description and keeps a list of such pairs that can test a path
 * or be turned into filter text.
 */
#pragma once

// File types described by wildcard patterns ("*.jpg;*.jpeg").
#include "utils/filesystem/path.h"

#include <initializer_list>
#include <string>
#include <vector>

struct UTILS_API FileExtension {
    FileExtension(std::string patterns = std::string(), std::string description = std::string())
        : patterns(std::move(patterns)), description(std::move(description))
    {
    }
    std::string patterns;
    std::string description;
};

class UTILS_API FileTypes : public std::vector<FileExtension> {
public:
    using Base = std::vector<FileExtension>;
    using Base::Base;
    FileTypes() = default;
    // The inherited constructors do not cover building from a lone Base, so this one and the next
    // let a plain vector become a FileTypes.
    FileTypes(const Base &v) : Base(v) {}
    FileTypes(Base &&v) : Base(std::move(v)) {}
    FileTypes(const Base &v, const allocator_type &a) : Base(v, a) {}
    FileTypes(Base &&v, const allocator_type &a) : Base(std::move(v), a) {}

    bool match(const utils::path &p) const;
    std::string getFilterString() const;
    std::string getFilterString(const std::string &remove) const;
};
