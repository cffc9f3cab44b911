/*
 * Checks LibraryLoader on real shared objects: first a single loader that opens, resolves and
 * closes, then the static functions that share loaders by path. The maths library found in the
 * running process serves as the valid input, while a missing path and a text file serve as the
 * failures.
 */
#include "utils/functional/libraryloader.h"

#include "../tempdir.h"
#include "../utils_test_access.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using utils::LibraryLoader;

namespace {

// The maths library is loaded in every test process; a copy of it is a
// harmless library to load.
std::string mathLibrary()
{
    // Looks up the address of cos and asks dladdr which file it came from. An empty result means
    // the lookup failed, and the callers assert against it.
    Dl_info info{};
    void *cosAddress = dlsym(RTLD_DEFAULT, "cos");
    if (!cosAddress || !dladdr(cosAddress, &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

TEST(LibraryLoader, NotOpenAndMissingPaths)
{
    LogCapture log;
    LibraryLoader loader;
    EXPECT_FALSE(loader.isOpen());
    EXPECT_EQ(loader.getFuncAddress("cos"), nullptr);
    EXPECT_NE(log.text().find("(functional/libraryLoader:"), std::string::npos);
    EXPECT_NE(log.text().find("library not loaded."), std::string::npos);

    TempDir dir;
    // A missing path has its own code; LoadFailed below is for a file that exists but cannot be
    // loaded.
    EXPECT_EQ(loader.open(utils::path(dir.file("libnothere.so"))), SdkError::NotFound);
    EXPECT_NE(log.text().find("library load failed: path not found."), std::string::npos);

    // A file that is no library: the loader's own reason follows.
    EXPECT_EQ(loader.open(utils::path(dir.write("libjunk.so", "junk"))), SdkError::LoadFailed);
    EXPECT_NE(log.text().find("library load failed: Failed to load library: "), std::string::npos);
    EXPECT_FALSE(loader.isOpen());
}

TEST(LibraryLoader, ResolvesAndCachesNulls)
{
    const std::string lib = mathLibrary();
    ASSERT_FALSE(lib.empty());
    LibraryLoader loader{utils::path(lib)};
    ASSERT_TRUE(loader.isOpen());
    void *cosAddress = loader.getFuncAddress("cos");
    EXPECT_NE(cosAddress, nullptr);
    EXPECT_EQ(loader.getFuncAddress("cos"), cosAddress);
    // Asked twice, so that a remembered miss must give null just like the first lookup.
    EXPECT_EQ(loader.getFuncAddress("no_such_entry"), nullptr);
    EXPECT_EQ(loader.getFuncAddress("no_such_entry"), nullptr);

    // A failing reopen releases the first library and leaves the loader closed.
    EXPECT_EQ(loader.open(utils::path("/nonexistent/libx.so")), SdkError::NotFound);
    EXPECT_FALSE(loader.isOpen());
    loader.close();
    EXPECT_FALSE(loader.isOpen());
}

TEST(LibraryLoader, PathCacheHandsOutOneLoader)
{
    const std::string lib = mathLibrary();
    ASSERT_FALSE(lib.empty());
    TempDir dir;
    // The file does not exist yet; the same path is used before and after it is written.
    const utils::path later(dir.file("libvtlater.so"));

    SdkError err = SdkError::Success;
    EXPECT_FALSE(LibraryLoader::loadLibrary(later, err));
    EXPECT_EQ(err, SdkError::NotFound);
    EXPECT_EQ(LibraryLoader::getFuncAddress(later, "cos", err), nullptr);
    EXPECT_EQ(err, SdkError::NotFound);

    // Failures are not cached: once the file is there, it loads.
    dir.write("libvtlater.so", TempDir::read(lib));
    const auto first = LibraryLoader::loadLibrary(later, err);
    ASSERT_TRUE(first);
    EXPECT_EQ(err, SdkError::Success);
    const auto second = LibraryLoader::loadLibrary(later, err);
    // The same object is handed out for the same path, not merely an equal one.
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(err, SdkError::Success);

    EXPECT_NE(LibraryLoader::getFuncAddress(later, "cos", err), nullptr);
    // A missing entry gives null but leaves err at Success, so a caller has to test the pointer as
    // well as the code.
    EXPECT_EQ(LibraryLoader::getFuncAddress(later, "no_such_entry", err), nullptr);
    EXPECT_EQ(err, SdkError::Success);
}

} // namespace
