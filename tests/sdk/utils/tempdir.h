#pragma once
// A fresh folder below the system's temporary folder, removed afterwards.
#include <boost/filesystem.hpp>

#include <fstream>
#include <string>

class TempDir {
public:
    TempDir()
    {
        m_dir = boost::filesystem::temp_directory_path() /
                boost::filesystem::unique_path("vt-sdk-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(m_dir);
    }
    ~TempDir()
    {
        boost::system::error_code ec;
        boost::filesystem::permissions(m_dir, boost::filesystem::owner_all, ec);
        boost::filesystem::remove_all(m_dir, ec);
    }
    std::string str() const { return m_dir.string(); }
    std::string file(const std::string &name) const { return (m_dir / name).string(); }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(file(name), std::ios::binary) << bytes;
        return file(name);
    }
    static std::string read(const std::string &p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    boost::filesystem::path m_dir;
};
