// The built libkmx2dllx64.so as a client sees it: loaded with dlopen by its
// file name, its entry points bound by name, driven without a manager, with
// fake USB boards installed in the shared transfer library, and through a
// whole list run. Every test runs in a temporary working directory, where
// init_dll puts its "./logs/".
//
// The NetNs tests broadcast, walk the adapters or hold UDP transports
// (whose failed exchanges search by broadcast): they run only inside the
// namespace of scripts/netns-run.sh and skip anywhere else.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <ifaddrs.h>
#include <set>
#include <thread>
#include <unistd.h>

#include "capi/capi_cards.h"
#include "capi/capi_control.h"
#include "capi/capi_list.h"
#include "fakes/fakeboard.h"
#include "fakes/netnamespace.h"
#include "sdk/capi/entrypoints.h"
#include "sdk/capi/usbboards.h"
#include "transfer/udptransfer.h"

namespace {

constexpr uint32_t kNotReady = 0x230000;
constexpr uint32_t kUnknownCard = 0x220000;

// The library's entry points as bound by name; the declarations of the
// library's headers give only their types, nothing is linked.
struct Kmx {
    static constexpr const char *kFile = "libkmx2dllx64.so";
// Each name in the list becomes a function pointer member of the same name. decltype does not
// evaluate its operand, so the header's declaration is never referenced by the linker.
#define KMX_MEMBER(name, bound) decltype(&::name) name = nullptr;
    KMX_ENTRY_POINTS(KMX_MEMBER)
#undef KMX_MEMBER
    void *handle = nullptr;
    int bound = 0;   // of the names the program binds
    int missing = 0; // of all names

    // Returns false only if the library cannot be opened. A name that is not found leaves a null
    // pointer and is counted in missing, so that a test can report it.
    bool load()
    {
        // RTLD_NOW makes an unresolved symbol fail here and not at some later call, and RTLD_LOCAL
        // keeps the library's names from serving other libraries in the process.
        handle = ::dlopen(kFile, RTLD_NOW | RTLD_LOCAL);
        // A sanitizer's dlopen looks through its own search path, not the
        // test's: then the file is taken from the folder of the transfer
        // library the test runs with, the common output folder.
        Dl_info transfer{};
        // dladdr gives the path of the file that holds the given function, here the transfer
        // library, and its folder is then searched for kFile.
        if (!handle &&
            ::dladdr(reinterpret_cast<void *>(&transfer::usb::setUsbBackend), &transfer)) {
            const auto path = std::filesystem::path(transfer.dli_fname).parent_path() / kFile;
            handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle)
            return false;
// Inside the struct the plain name is the member, while ::name is the header's declaration that
// supplies the type. The second list column is turned into a string, and only BOUND entries add to
// bound.
#define KMX_BIND(name, kind)                                                                       \
    name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                           \
    missing += name ? 0 : 1;                                                                       \
    bound += name && std::strcmp(#kind, "BOUND") == 0 ? 1 : 0;
        KMX_ENTRY_POINTS(KMX_BIND)
#undef KMX_BIND
        return true;
    }
};

// The environment and all tests share this one object. It is built at the first call, so it does
// not depend on the order in which globals are initialised, and the library stays loaded until the
// process ends.
Kmx &kmx()
{
    static Kmx k;
    return k;
}

// Loads the library once and moves the process into a fresh directory.
class KmxEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        m_home = std::filesystem::current_path();
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/kmx-dlopen-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::filesystem::current_path(m_dir);
        ASSERT_TRUE(kmx().load()) << ::dlerror();
    }
    void TearDown() override
    {
        // The process leaves the directory before it is removed. The error_code form keeps a
        // failed removal from throwing at the end of the run.
        std::filesystem::current_path(m_home);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::filesystem::path m_home;
    std::filesystem::path m_dir;
};

// Initialising this global registers the environment before main runs, so its SetUp comes before
// the first test. GoogleTest owns the object and deletes it.
testing::Environment *const g_environment =
    testing::AddGlobalTestEnvironment(new KmxEnvironment);

// Calls an entry point with every argument zero (null for pointers).
template <class R, class... A>
R callWithZeros(R (*f)(A...))
{
    // The parameter types are deduced from the pointer, and each A{} is value-initialised: 0 for
    // numbers and null for pointers. One template thus covers every signature in the list.
    return f(A{}...);
}

// Ends the library's session when it leaves scope: declared after the fake
// boards, so no list thread talks to a board that has gone.
struct Session {
    ~Session() { kmx().free_dll(); }
};

class KmxDl : public testing::Test {
protected:
    void SetUp() override
    {
        if (!kmx().handle)
            GTEST_SKIP() << "library not loaded";
    }
    void TearDown() override
    {
        // This runs after the locals of the test body are gone, so a test with boards has to end
        // its session itself. Where that has been done, the call here just returns kNotReady.
        if (kmx().handle)
            kmx().free_dll();
    }
};

TEST_F(KmxDl, BindsTheProgramsNamesAndExportsExactlyTheEntryPoints)
{
    // The list marks 186 names as BOUND. The remaining ones have to resolve too, which is what
    // missing covers.
    EXPECT_EQ(kmx().bound, 186);
    EXPECT_EQ(kmx().missing, 0);

    Dl_info info{};
    // The path is taken from the loaded init_dll, so nm examines the very file in use, whichever
    // of the two dlopen calls found it.
    ASSERT_NE(::dladdr(reinterpret_cast<void *>(kmx().init_dll), &info), 0);
    const std::string command = std::string("nm -D --defined-only ") + info.dli_fname;
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], type[8], name[400];
        // A defined symbol is printed as address, type and name. The field widths are one less
        // than the arrays to leave room for the terminating zero.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3)
            exported.insert(name);
    }
    // If nm is absent or fails, the exit status shows it here, before an empty set could be
    // mistaken for a library without exports.
    ASSERT_EQ(::pclose(pipe), 0) << command;
    std::set<std::string> expected;
#define KMX_NAME(name, kind) expected.insert(#name);
    KMX_ENTRY_POINTS(KMX_NAME)
#undef KMX_NAME
    EXPECT_EQ(expected.size(), 214u);
    // Comparing whole sets catches both directions: an entry point that is not exported, and any
    // additional symbol that has become visible.
    EXPECT_EQ(exported, expected);
}

TEST_F(KmxDl, EveryEntryPointBeforeInitDll)
{
    // The value-returning ones and what they give without a manager; all
    // others refuse with 0x230000.
    const std::map<std::string, uint32_t> values = {
        {"count_cards", 0},         {"search_cards", 0},           {"get_input_pointer", 0},
        {"n_get_input_pointer", 0}, {"get_io_status", 0},          {"n_get_io_status", 0},
        {"eth_count_cards", 0},     {"eth_search_cards", 0},       {"eth_search_cards_range", 0},
        {"eth_get_ip", 0},          {"eth_get_ip_search", 0},      {"read_io_port", 0xFFFF},
        {"n_read_io_port", 0xFFFF}, {"get_mark_count", kNotReady}, {"n_get_mark_count", kNotReady},
    };
    // Counts the calls actually made: the 214 names of the list less init_dll, which would create
    // the manager and spoil the remaining checks, give 213.
    int called = 0;
#define KMX_BEFORE(name, kind)                                                                     \
    if (std::strcmp(#name, "init_dll") != 0) {                                                     \
        auto it = values.find(#name);                                                              \
        EXPECT_EQ(callWithZeros(kmx().name), it == values.end() ? kNotReady : it->second) << #name; \
        ++called;                                                                                  \
    }
    // Pointers are null in these calls, so an entry point has to notice the absent manager before
    // it writes through any argument.
    KMX_ENTRY_POINTS(KMX_BEFORE)
#undef KMX_BEFORE
    EXPECT_EQ(called, 213);
}

TEST_F(KmxDl, InitDllAssignsEveryUsbBoard)
{
    Kmx &k = kmx();
    {
        UsbBoards none(0);
        // Starting without any board is a success, not an error. A later init_dll in the same
        // session is what gives 0x240000.
        ASSERT_EQ(k.init_dll(), 0u);
        EXPECT_EQ(k.count_cards(), 0u);
        EXPECT_EQ(k.get_last_error(), kUnknownCard) << "no current card";
        EXPECT_EQ(k.init_dll(), 0x240000u);
        EXPECT_TRUE(std::filesystem::is_directory("logs")) << "./logs/ of the working directory";
        EXPECT_EQ(k.free_dll(), 0u);
        EXPECT_EQ(k.free_dll(), kNotReady);
    }
    {
        UsbBoards two(2);
        ASSERT_EQ(k.init_dll(), 0u);
        EXPECT_EQ(k.count_cards(), 2u);
        EXPECT_EQ(k.eth_count_cards(), 0u);
        EXPECT_EQ(k.n_get_last_error(0), 0u);
        EXPECT_EQ(k.n_get_last_error(1), 0u);
        EXPECT_EQ(k.get_last_error(), kUnknownCard) << "the current card stays -1";
        EXPECT_EQ(k.init_dll(), 0x240000u);
        EXPECT_EQ(k.count_cards(), 2u) << "a second start changes nothing";
        EXPECT_EQ(k.free_dll(), 0u);
    }
    {
        UsbBoards one(1);
        // With exactly one board, init_dll makes card 0 current, so the calls without a card
        // number work at once. With two boards, as above, none is chosen.
        ASSERT_EQ(k.init_dll(), 0u);
        EXPECT_EQ(k.count_cards(), 1u);
        EXPECT_EQ(k.get_last_error(), 0u) << "card 0 is current";
        EXPECT_EQ(k.free_dll(), 0u);
    }
    {
        // This block depends on the one before it. The current card outlives free_dll, so card 0
        // is still selected, whereas the earlier start with two boards had no current card.
        UsbBoards two(2);
        Session session;
        ASSERT_EQ(k.init_dll(), 0u);
        EXPECT_EQ(k.get_last_error(), 0u) << "card 0 is still current after free_dll";
        EXPECT_EQ(k.select_card(1), 0u);
        // reset_error stores its argument as the error word and does not merely clear it. The 0x77
        // written through the current card and read back as card 1 proves that the selection took
        // effect.
        EXPECT_EQ(k.reset_error(0x77), 0u);
        EXPECT_EQ(k.n_get_last_error(1), 0x77u);
        EXPECT_EQ(k.select_card(5), kUnknownCard);
        EXPECT_EQ(k.get_last_error(), 0x77u) << "a failed selection keeps the card";
    }
}

TEST_F(KmxDl, ErrorWordListNumbersAndAliases)
{
    Kmx &k = kmx();
    UsbBoards one(1);
    Session session;
    ASSERT_EQ(k.init_dll(), 0u);
    EXPECT_EQ(k.n_reset_error(3, 0), kUnknownCard);
    EXPECT_EQ(k.n_get_last_error(3), kUnknownCard);
    EXPECT_EQ(k.reset_error(0x200001), 0u);
    EXPECT_EQ(k.get_last_error(), 0x200001u);
    EXPECT_EQ(k.reset_error(0), 0u);

    // List number 0 is refused as a bad value, while number 3 gives the card code, although card 0
    // is present and current.
    EXPECT_EQ(k.set_start_list(0), 0x210001u);
    EXPECT_EQ(k.set_start_list(3), kUnknownCard);
    EXPECT_EQ(k.execute_list(0), 0x210001u);
    EXPECT_EQ(k.n_set_start_list(9, 0), 0x210001u) << "the list number before the card";
    // list_continue returns 0 whatever the card: even number 9, which does not exist, is not
    // reported.
    EXPECT_EQ(k.list_continue(), 0u);
    EXPECT_EQ(k.n_list_continue(9), 0u);

    uint32_t status = 0;
    // stop_list and pause_list both set bit 0x10 of the status, and restart_list clears it, so a
    // stopped list can be taken up again.
    ASSERT_EQ(k.stop_list(), 0u);
    ASSERT_EQ(k.read_status(&status), 0u);
    EXPECT_EQ(status & 0x10u, 0x10u) << "stop_list pauses";
    ASSERT_EQ(k.restart_list(), 0u);
    ASSERT_EQ(k.read_status(&status), 0u);
    EXPECT_EQ(status & 0x10u, 0u);
    ASSERT_EQ(k.pause_list(), 0u);
    ASSERT_EQ(k.read_status(&status), 0u);
    EXPECT_EQ(status & 0x10u, 0x10u);
    ASSERT_EQ(k.restart_list(), 0u);

    // Release and removal are separate steps. After the release the number is still known but has
    // no state, so calls give kNotReady and acquire_card does not bring the state back. Only
    // remove_card makes the number unknown.
    ASSERT_EQ(k.release_card(0), 0u);
    EXPECT_EQ(k.read_status(&status), kNotReady);
    EXPECT_EQ(k.get_last_error(), kNotReady) << "no state after release";
    EXPECT_EQ(k.acquire_card(0), kNotReady);
    EXPECT_EQ(k.remove_card(0), 0u);
    EXPECT_EQ(k.get_last_error(), kUnknownCard);
}

// Waits (bounded) until list 1 is no longer busy and the board reports the
// list done.
bool waitForListEnd(Kmx &k, uint32_t card)
{
    // The wait ends after 1000 rounds of 5 ms, about 5 s, so a list that hangs fails the test and
    // does not block the run.
    for (int i = 0; i < 1000; ++i) {
        uint32_t status = 0, word = 0, bytes = 0;
        // The board is asked only once the library no longer reports the list as busy, and a
        // failed call counts as not finished. Both conditions must hold in the same round.
        if (k.n_read_status(card, &status) == 0 && !(status & 0x100u) &&
            k.n_get_status(card, &word, &bytes) == 0 && (word & 1u))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The vector commands among the decoded ones: 0x41 jumps and the marks
// (0x43 on protocol 5, 0x45 on protocol 7).
std::vector<fakes::Bytes> vectors(const std::vector<fakes::Bytes> &commands, uint8_t mark)
{
    std::vector<fakes::Bytes> out;
    // The size is tested first, so callers may read up to byte 11 of what they get. The order of
    // sending is kept, which lets them compare neighbouring commands.
    for (const fakes::Bytes &c : commands)
        if (c.size() >= 12 && c[0] == 0x02 && (c[1] == 0x41 || c[1] == mark))
            out.push_back(c);
    return out;
}

TEST_F(KmxDl, ListRunsToItsEndOnAUsbCard)
{
    Kmx &k = kmx();
    UsbBoards one(1);
    Session session;
    ASSERT_EQ(k.init_dll(), 0u);
    // Initialisation has already sent commands of its own. Clearing the record here leaves only
    // the list in queued().
    one.model.clearRecord();
    // Protocol 5 reports the free cache in units of 4 KB.
    one.model.with([](auto &s) { s.freeCacheKB = 400; });

    ASSERT_EQ(k.set_start_list(1), 0u);
    ASSERT_EQ(k.jump_abs(0, 0), 0u);
    for (int i = 1; i <= 20; ++i)
        ASSERT_EQ(k.mark_abs(i, 0), 0u);
    ASSERT_EQ(k.set_end_of_list(), 0u);
    // The pointer counts bytes: one jump and 20 marks make 21 * 12 = 252, known before the list is
    // executed.
    EXPECT_EQ(k.get_input_pointer(), 12u + 20u * 12u) << "protocol 5: 12 bytes a command";
    ASSERT_EQ(k.execute_list(1), 0u);
    ASSERT_TRUE(waitForListEnd(k, 0));

    // Protocol 5: time at bytes 2-3, x at 4-5, y at 6-7, delay at 10-11.
    auto word = [](const fakes::Bytes &c, size_t at) { return c[at] << 8 | c[at + 1]; };
    const auto v = vectors(one.model.queued(), 0x43);
    ASSERT_EQ(v.size(), 21u);
    EXPECT_EQ(v[0][1], 0x41);
    EXPECT_EQ(word(v[0], 2), 1) << "a jump of length 0 lasts 1 us";
    EXPECT_EQ(word(v[0], 10), 100) << "and waits jumpMinDelay";
    // The first mark's distance in device units serves as the measure for the others, so the test
    // does not need to know the field scale.
    const int step = word(v[1], 4) - word(v[0], 4);
    EXPECT_GT(step, 0);
    for (size_t i = 1; i < v.size(); ++i) {
        EXPECT_EQ(v[i][1], 0x43) << i;
        // The time is in microseconds: 1 mm at 2000 mm/s takes 0.0005 s, which is 500.
        EXPECT_EQ(word(v[i], 2), 500) << "1 mm at 2000 mm/s";
        // Each end point is rounded by itself, so the difference between two neighbours may be one
        // unit off.
        EXPECT_NEAR(word(v[i], 4) - word(v[i - 1], 4), step, 1) << "rounded to device units";
        EXPECT_EQ(word(v[i], 6), word(v[0], 6));
        EXPECT_EQ(word(v[i], 10), i + 1 == v.size() ? 100 : 0)
            << "straight on: no corner delay; shutDelay at the end";
    }

    uint32_t status = 0, bytes = 0;
    ASSERT_EQ(k.get_status(&status, &bytes), 0u);
    EXPECT_EQ(bytes, 21u * 12u);
    EXPECT_EQ(status & 3u, 3u) << "list done, connected";
    // The model's 400 KB shifted right by two bits give 100, the same number in units of 4 KB, and
    // it fills the top byte of the status.
    EXPECT_EQ(status >> 24, 100u) << "bits 2-9 of the free cache in KB";
    EXPECT_EQ(k.get_last_error(), 0u);
}

// The launcher's namespace with its veth pair.
bool inNamespace() { return fakes::inLauncherNamespace({"lo", "va", "vb"}); }

constexpr const char *kHostIp = "10.231.0.1";

// A protocol-7 board whose commands and data blocks go to a board model.
struct NetBoard {
    explicit NetBoard(const std::string &listenIp) : model(7), board(options(listenIp))
    {
        // The handlers capture this, so a NetBoard must stay where it was built and must not be
        // copied or moved.
        board.logic().setCommandHandler([this](const fakes::Bytes &cmd, fakes::Bytes &reply) {
            // When the model has no answer, the handler returns false and leaves reply as it was.
            const auto r = model.command(cmd);
            if (!r)
                return false;
            reply = *r;
            return true;
        });
        board.logic().setDataHandler([this](const fakes::Bytes &block) { model.data(block); });
    }
    // Static because the constructor calls it in its initialiser list, before the board member
    // exists.
    static fakes::FakeBoard::Options options(const std::string &ip)
    {
        fakes::FakeBoard::Options o;
        o.ip = ip;
        o.udpPort = UdpTransfer::kBoardPort;
        return o;
    }
    void identify(const std::string &ip, const char *boundTo)
    {
        // The present identity is changed and put back, so the fields not named here keep their
        // values. A null boundTo describes an unbound board and leaves the host address alone.
        fakes::BoardIdentity id = board.logic().identity();
        id.ip = fakes::FakeBoard::ipBytes(ip);
        id.bindState = boundTo ? 1 : 0;
        if (boundTo)
            id.bindHost = fakes::FakeBoard::ipBytes(boundTo);
        board.logic().setIdentity(id);
    }
    // Declared before board and therefore destroyed after it, since the board's handlers call into
    // the model.
    fakes::BoardModel model;
    fakes::FakeBoard board;
};

class NetNs : public KmxDl {
protected:
    void SetUp() override
    {
        KmxDl::SetUp();
        // GTEST_SKIP in the base class returns only from that function, so the skip has to be
        // looked for here before going on.
        if (IsSkipped())
            return;
        if (!inNamespace())
            GTEST_SKIP() << "runs only in the namespace of scripts/netns-run.sh (needs root)";
        // No USB boards are offered, so init_dll assigns no card and every card counted later
        // comes from the network. The timeout can be set only afterwards, because it needs the
        // manager.
        m_none = std::make_unique<UsbBoards>(0);
        ASSERT_EQ(kmx().init_dll(), 0u);
        ASSERT_EQ(kmx().eth_set_search_cards_timeout(100), 0u);
    }
    void TearDown() override
    {
        // The session ends before the fake boards are taken away, the same order that Session
        // ensures inside a test.
        KmxDl::TearDown();
        m_none.reset();
    }
    std::unique_ptr<UsbBoards> m_none;
};

uint32_t net(const char *ip)
{
    // inet_addr returns the address in network byte order, which is the form the eth_ entry points
    // take and return.
    return ::inet_addr(ip);
}

TEST_F(NetNs, ListRunsToItsEndOnALoopbackNetworkCard)
{
    Kmx &k = kmx();
    NetBoard b("127.0.44.1");
    // The board says it is bound to the very host address that the search below uses, so assigning
    // it succeeds.
    b.identify("127.0.44.1", "127.0.0.1");
    ASSERT_TRUE(b.board.start());
    Session session;

    ASSERT_EQ(k.eth_search_cards(net("127.0.0.1"), net("127.0.44.1")), 1u);
    EXPECT_EQ(k.eth_get_ip_search(0), net("127.0.44.1"));
    EXPECT_EQ(k.eth_get_ip_search(1), 0u);
    // The first argument is an index into the last search, not a card number. Only index 0 was
    // found, so index 1 is unknown.
    EXPECT_EQ(k.eth_assign_card(1, 4), kUnknownCard);
    ASSERT_EQ(k.eth_assign_card_ip(net("127.0.44.1"), 4), 0u);
    // The board already sits on card 4, so assigning it to that number once more is refused with a
    // code of its own.
    EXPECT_EQ(k.eth_assign_card(0, 4), 0x240001u);
    EXPECT_EQ(k.eth_count_cards(), 1u);
    EXPECT_EQ(k.count_cards(), 0u);
    EXPECT_EQ(k.eth_get_ip(4), net("127.0.44.1"));
    ASSERT_EQ(k.select_card(4), 0u);
    b.model.clearRecord();

    ASSERT_EQ(k.set_start_list(1), 0u);
    ASSERT_EQ(k.jump_abs(-5, 0), 0u);
    for (int i = 1; i <= 10; ++i)
        ASSERT_EQ(k.mark_rel(1, 0), 0u);
    ASSERT_EQ(k.set_end_of_list(), 0u);
    // Protocol 7 uses 18 bytes a command, so the jump and ten marks take 11 * 18 = 198. The
    // board's own byte count must match this after the run.
    EXPECT_EQ(k.get_input_pointer(), 18u + 10u * 18u);
    ASSERT_EQ(k.execute_list(1), 0u);
    ASSERT_TRUE(waitForListEnd(k, 4));

    const auto v = vectors(b.model.queued(), 0x45);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[0][1], 0x41);
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_EQ(v[i][1], 0x45) << i;
    uint32_t status = 0, bytes = 0;
    ASSERT_EQ(k.get_status(&status, &bytes), 0u);
    EXPECT_EQ(bytes, 11u * 18u);
    EXPECT_EQ(k.get_last_error(), 0u);
    EXPECT_EQ(k.release_card(4), 0u);
}

TEST_F(NetNs, AssignmentGivesTheInitialisationsResult)
{
    Kmx &k = kmx();
    NetBoard b("127.0.44.2");
    // The board names a host other than the one that searches. It is still found, but its binding
    // makes the assignment report an error.
    b.identify("127.0.44.2", "127.0.0.9");
    ASSERT_TRUE(b.board.start());
    Session session;

    ASSERT_EQ(k.eth_search_cards(net("127.0.0.1"), net("127.0.44.2")), 1u);
    EXPECT_EQ(k.eth_assign_card(0, 6), 0x500002u) << "bound by another host";
    // An error from the initialisation does not undo the assignment: the card is counted, can be
    // acquired and can be selected.
    EXPECT_EQ(k.eth_count_cards(), 1u);
    EXPECT_EQ(k.acquire_card(6), 0u) << "the executor stays";
    EXPECT_EQ(k.select_card(6), 0u);
    // Removal by eth_remove_card depends on the unbinding, so a failure keeps the card.
    // remove_card takes it away all the same.
    EXPECT_EQ(k.eth_remove_card(6), 1u) << "the unbinding of another host's board fails";
    EXPECT_EQ(k.eth_count_cards(), 1u);
    EXPECT_EQ(k.remove_card(6), 0u);
    EXPECT_EQ(k.eth_count_cards(), 0u);
}

TEST_F(NetNs, UnboundBoardIsBoundAddressedAndRemoved)
{
    Kmx &k = kmx();
    // Heard on every address of the namespace, broadcasts included; it
    // answers from the namespace's one address.
    NetBoard b("0.0.0.0");
    b.identify(kHostIp, nullptr);
    ASSERT_TRUE(b.board.start());
    Session session;

    ASSERT_EQ(k.eth_search_cards(net(kHostIp), net(kHostIp)), 1u);
    ASSERT_EQ(k.eth_assign_card(0, 2), 0u);
    EXPECT_EQ(b.board.logic().identity().bindState, 1) << "bound by broadcast";
    EXPECT_EQ(k.eth_count_cards(), 1u);
    EXPECT_EQ(k.n_get_last_error(2), 0u);

    // The board keeps its address: the fake can answer from no other, and
    // the unbinding below takes only an answer from the card's address.
    const size_t before = b.board.logic().receivedCount();
    ASSERT_EQ(k.n_eth_set_static_ip(2, net(kHostIp), net("255.255.0.0"), net("10.231.0.254")),
              0u);
    // The set-up is not acknowledged, so the test waits up to 1000 ms for one more packet to
    // arrive. Without this, the identity below might be read before the board has taken the new
    // values.
    ASSERT_TRUE(b.board.waitReceived(before + 1, 1000)) << "the set-up has no answer";
    uint32_t ip = 0, mask = 0, gateway = 0;
    ASSERT_EQ(k.n_eth_get_static_ip(2, &ip, &mask, &gateway), 0u);
    EXPECT_EQ(ip, net(kHostIp));
    EXPECT_EQ(mask, net("255.255.0.0"));
    EXPECT_EQ(gateway, net("10.231.0.254"));
    EXPECT_EQ(b.board.logic().identity().mask, (std::array<uint8_t, 4>{255, 255, 0, 0}));
    EXPECT_EQ(b.board.logic().identity().gateway, (std::array<uint8_t, 4>{10, 231, 0, 254}));
    EXPECT_EQ(k.n_eth_set_static_ip(7, 0, 0, 0), kUnknownCard);

    // Here the board is bound to this host, so the unbinding succeeds and the card goes with it. A
    // second removal then finds no card.
    ASSERT_EQ(k.eth_remove_card(2), 0u);
    EXPECT_EQ(b.board.logic().identity().bindState, 0) << "unbound by broadcast";
    EXPECT_EQ(k.eth_count_cards(), 0u);
    EXPECT_EQ(k.n_get_last_error(2), kUnknownCard);
    EXPECT_EQ(k.eth_remove_card(2), kUnknownCard);
}

// The words are in network order, so on a little-endian machine adding 1 to one of them would
// change the first part of the address. The range has to be converted to host order before it is
// counted, so that the last part moves.
TEST_F(NetNs, RangeSearchCountsInHostOrderAndIsBounded)
{
    Kmx &k = kmx();
    // The boards sit on the first and third address of the range. The silent one between them
    // shows that the search goes on past an address without an answer.
    NetBoard a("127.0.43.1");
    NetBoard c("127.0.43.3");
    a.identify("127.0.43.1", nullptr);
    c.identify("127.0.43.3", nullptr);
    ASSERT_TRUE(a.board.start());
    ASSERT_TRUE(c.board.start());

    // 127.0.43.1 up to, not including, 127.0.43.4: three addresses.
    EXPECT_EQ(k.eth_search_cards_range(net("127.0.43.1"), net("127.0.43.4")), 2u);
    EXPECT_EQ(k.eth_get_ip_search(0), net("127.0.43.1"));
    EXPECT_EQ(k.eth_get_ip_search(1), net("127.0.43.3"));
    // Each address is asked once, so the board has received a single packet. The same count after
    // the refused search shows that nothing more was sent.
    EXPECT_EQ(a.board.logic().receivedCount(), 1u);

    // 65537 addresses: refused, the found boards forgotten, nothing sent.
    EXPECT_EQ(k.eth_search_cards_range(net("127.0.0.0"), net("127.1.0.1")), 0u);
    EXPECT_EQ(k.eth_get_ip_search(0), 0u);
    EXPECT_EQ(a.board.logic().receivedCount(), 1u);
    EXPECT_EQ(c.board.logic().receivedCount(), 1u);
    // A start above the end is an empty range and finds nothing.
    EXPECT_EQ(k.eth_search_cards_range(net("127.0.43.4"), net("127.0.43.1")), 0u);
}

} // namespace
