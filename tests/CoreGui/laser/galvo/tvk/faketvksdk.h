#pragma once

// A recording binding of the controller SDK for the TVK protocol: every one
// of the 186 pointers records its call (name, numeric arguments, text) and
// answers a scripted result; the pointed-to out-words receive scripted
// values whatever the result, so a caller that reads them after a failed
// call reads garbage. One fake is current at a time (the pointers carry no
// state of their own; fakes nest, the newest answering); the job thread may
// call it too, so it locks.

#include "CoreGui/laser/galvo/tvk/kmxbinding.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

class FakeTvkSdk
{
public:
    struct Call
    {
        std::string name;
        std::vector<double> args; // numbers; out-word pointers are left out
        std::string text;         // a path argument
    };

    // The newest fake is current; an older one is again when it goes.
    FakeTvkSdk() : m_previous(s_current) { s_current = this; }
    ~FakeTvkSdk() { s_current = m_previous; }
    FakeTvkSdk(const FakeTvkSdk &) = delete;
    FakeTvkSdk &operator=(const FakeTvkSdk &) = delete;

    void fill(KmxBinding &b);
    KmxBinding binding()
    {
        KmxBinding b;
        fill(b);
        return b;
    }

    // ---- scripts ----
    // Every later call of the name answers value (a result code, or the
    // value of the names that return one).
    void answer(const std::string &name, uint32_t value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_results[name] = value;
    }
    // The next calls answer these first, in order.
    void answerOnce(const std::string &name, std::vector<uint32_t> values)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint32_t v : values)
            m_once[name].push_back(v);
    }
    // Written into the call's out-words, in argument order.
    void words(const std::string &name, std::vector<uint32_t> values)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_words[name] = std::move(values);
    }
    // Runs after every call, outside the lock.
    std::function<void(const Call &)> onCall;

    // ---- records ----
    std::vector<Call> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Call &c : calls())
            out.push_back(c.name);
        return out;
    }
    std::vector<Call> callsOf(const std::string &name) const
    {
        std::vector<Call> out;
        for (const Call &c : calls())
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    int count(const std::string &name) const { return int(callsOf(name).size()); }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    // A card that answers: one card counted, present and idle, 100 × 4 KB
    // of free cache, nothing running.
    void healthyCard()
    {
        answer("count_cards", 1);
        words("get_status", {0x64000003u, 0});
        words("read_status", {0});
    }

    static FakeTvkSdk *current() { return s_current; }

    template<class R>
    R dispatch(int index, const std::function<void(Call &, std::vector<uint32_t *> &)> &collect)
    {
        Call call;
        call.name = KmxBinding::names[index];
        std::vector<uint32_t *> outs;
        collect(call, outs);
        uint32_t result = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto once = m_once.find(call.name);
            if (once != m_once.end() && !once->second.empty()) {
                result = once->second.front();
                once->second.pop_front();
            } else if (auto it = m_results.find(call.name); it != m_results.end()) {
                result = it->second;
            }
            const auto w = m_words.find(call.name);
            for (size_t i = 0; i < outs.size(); ++i)
                if (outs[i])
                    *outs[i] = w != m_words.end() && i < w->second.size() ? w->second[i] : 0xDEADBEEFu;
            m_calls.push_back(call);
        }
        if (onCall)
            onCall(call);
        return R(result);
    }

private:
    inline static FakeTvkSdk *s_current = nullptr;
    FakeTvkSdk *m_previous;
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::map<std::string, uint32_t> m_results;
    std::map<std::string, std::deque<uint32_t>> m_once;
    std::map<std::string, std::vector<uint32_t>> m_words;
};

namespace faketvk {

enum Index : int {
#define FAKETVK_INDEX(result, name, args) k_##name,
    KMX_BINDING(FAKETVK_INDEX)
#undef FAKETVK_INDEX
        kCount
};

template<class T>
void note(FakeTvkSdk::Call &call, std::vector<uint32_t *> &outs, T v)
{
    if constexpr (std::is_same_v<T, const char *>)
        call.text = v ? v : "";
    else if constexpr (std::is_same_v<T, uint32_t *>)
        outs.push_back(v);
    else if constexpr (std::is_pointer_v<T>)
        static_cast<void>(v); // a caller's buffer the fake leaves alone
    else
        call.args.push_back(double(v));
}

template<int I, class F>
struct Recorder;

template<int I, class R, class... A>
struct Recorder<I, R (*)(A...)>
{
    static R call(A... a)
    {
        return FakeTvkSdk::current()->dispatch<R>(I, [&](FakeTvkSdk::Call &c, std::vector<uint32_t *> &outs) {
            (note(c, outs, a), ...);
        });
    }
};

} // namespace faketvk

inline void FakeTvkSdk::fill(KmxBinding &b)
{
#define FAKETVK_FILL(result, name, args) b.name = &faketvk::Recorder<faketvk::k_##name, decltype(b.name)>::call;
    KMX_BINDING(FAKETVK_FILL)
#undef FAKETVK_FILL
}
