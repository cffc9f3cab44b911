#pragma once

// The one load and save rule of every parameter record, so that a record's
// load and save are little more than its key list:
//
//     SdkError GpoPar::load(const SeriObject &o)
//     {
//         return seri::Reader(o)("bEnable", bEnable)("index", index)("outTime", outTime);
//     }
//     SdkError GpoPar::save(SeriObject &o) const
//     {
//         return seri::Writer(o)("bEnable", bEnable)("index", index)("outTime", outTime);
//     }
//
// Every step reads or writes one key with the typed accessor of the field's
// type. A failed step (NotFound for a missing key, WrongType for another JSON
// kind, a value out of the field's range or a fraction for an integer field)
// is raised through utils::ErrorHandle::raiseError with the answers Abort and
// Ignore allowed. Abort ends the operation with that code: the later steps do
// nothing and the result is the code. Any other answer skips the key (the
// field keeps its value) and the next step runs. An operation that reaches
// its end returns Success, also when failures were let pass. A failed read
// never changes the field.
//
// The step kinds, for load (Reader) and save (Writer) alike:
//   (key, field)          bool, integers, float, double, std::string
//   record(key, r)        nested object; r.load(const SeriObject&) runs on a
//                         view of it, r.save(SeriObject&) on a fresh object
//                         that is then stored. A failure inside r was raised
//                         there; when r returns it, it is raised once more here
//   point(key, p)         nested {"x", "y"}; stored only when both read
//   fixed(key, data, n)   array into n entries: loads the first min(n, size)
//                         elements and ends at the first bad one (the entries
//                         before it keep their new values); saves all n
//   list(key, vector)     array of numbers, replaced whole or not at all
//   records(key, vector)  array of objects, each loaded into a default
//                         element; replaced whole or not at all
//   step(f)               any other step: f() returns its SdkError, which is
//                         raised like the others (f runs only while the
//                         operation has not ended)
//
// The records hold no locks; a record is loaded by one thread at a time.

#include "param/param_global.h"
#include "param/seriobject.h"
#include "utils/debug/errorhandle.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace seri {

// Hands a failure to the error handler (answers Abort and Ignore allowed)
// and returns the answer.
PARAM_API utils::ErrorResponseType raise(SdkError code);

// True when the caller must return code now: code is a failure and the
// handler answered Abort. Success never reaches the handler.
PARAM_API bool stops(SdkError code);

// The state shared by Reader and Writer: the code the operation ends with.
class Steps {
public:
    bool stopped() const { return m_result != SdkError::Success; }
    SdkError result() const { return m_result; }
    operator SdkError() const { return m_result; }

protected:
    // Runs the rule on one step's outcome.
    void settle(SdkError rc)
    {
        if (rc != SdkError::Success && stops(rc))
            m_result = rc;
    }

    SdkError m_result = SdkError::Success;
};

class Reader : public Steps {
public:
    explicit Reader(const SeriObject &from) : m_from(from) {}

    template <class T>
    Reader &operator()(const char *key, T &field)
    {
        if (!stopped())
            settle(m_from.get(key, field));
        return *this;
    }

    template <class R>
    Reader &record(const char *key, R &rec)
    {
        if (!stopped())
            settle(readRecord(m_from, key, rec));
        return *this;
    }

    template <class P>
    Reader &point(const char *key, P &p)
    {
        if (!stopped())
            settle(readPoint(m_from, key, p));
        return *this;
    }

    template <class T>
    Reader &fixed(const char *key, T *data, size_t n)
    {
        if (stopped())
            return *this;
        SeriArray arr(utils::JsonLoad::instance);
        SdkError rc = m_from.getSeriArray(key, arr);
        for (size_t i = 0; rc == SdkError::Success && i < n && i < arr.size(); ++i)
            rc = arr.get(i, data[i]);
        settle(rc);
        return *this;
    }

    template <class T>
    Reader &list(const char *key, std::vector<T> &values)
    {
        if (stopped())
            return *this;
        SeriArray arr(utils::JsonLoad::instance);
        SdkError rc = m_from.getSeriArray(key, arr);
        if (rc == SdkError::Success) {
            // Sized by elements that exist, never by a count in the data.
            std::vector<T> fresh(arr.size());
            for (size_t i = 0; rc == SdkError::Success && i < fresh.size(); ++i) {
                T v{};
                rc = arr.get(i, v);
                fresh[i] = v;
            }
            if (rc == SdkError::Success)
                values.swap(fresh);
        }
        settle(rc);
        return *this;
    }

    template <class R>
    Reader &records(const char *key, std::vector<R> &values)
    {
        if (stopped())
            return *this;
        SeriArray arr(utils::JsonLoad::instance);
        SdkError rc = m_from.getSeriArray(key, arr);
        if (rc == SdkError::Success) {
            std::vector<R> fresh(arr.size());
            for (size_t i = 0; rc == SdkError::Success && i < fresh.size(); ++i) {
                SeriObject element(utils::JsonLoad::instance);
                rc = arr.getSeriObject(i, element);
                if (rc == SdkError::Success)
                    rc = fresh[i].load(element);
            }
            if (rc == SdkError::Success)
                values.swap(fresh);
        }
        settle(rc);
        return *this;
    }

    template <class F>
    Reader &step(F &&f)
    {
        if (!stopped())
            settle(std::forward<F>(f)());
        return *this;
    }

    const SeriObject &object() const { return m_from; }

    template <class R>
    static SdkError readRecord(const SeriObject &from, const char *key, R &rec)
    {
        SeriObject view(utils::JsonLoad::instance);
        const SdkError rc = from.getSeriObject(key, view);
        return rc != SdkError::Success ? rc : rec.load(view);
    }

    template <class P>
    static SdkError readPoint(const SeriObject &from, const char *key, P &p)
    {
        SeriObject view(utils::JsonLoad::instance);
        SdkError rc = from.getSeriObject(key, view);
        if (rc != SdkError::Success)
            return rc;
        decltype(p.x) x{};
        decltype(p.y) y{};
        if ((rc = view.get("x", x)) != SdkError::Success || (rc = view.get("y", y)) != SdkError::Success)
            return rc;
        p.x = x;
        p.y = y;
        return SdkError::Success;
    }

private:
    const SeriObject &m_from;
};

class Writer : public Steps {
public:
    explicit Writer(SeriObject &to) : m_to(to) {}

    template <class T>
    Writer &operator()(const char *key, const T &value)
    {
        if (!stopped())
            settle(m_to.set(key, value));
        return *this;
    }

    template <class R>
    Writer &record(const char *key, const R &rec)
    {
        if (!stopped())
            settle(writeRecord(m_to, key, rec));
        return *this;
    }

    template <class P>
    Writer &point(const char *key, const P &p)
    {
        if (!stopped())
            settle(writePoint(m_to, key, p));
        return *this;
    }

    template <class T>
    Writer &fixed(const char *key, const T *data, size_t n)
    {
        if (stopped())
            return *this;
        SeriArray arr(utils::JsonSave::instance);
        arr.reserve(n);
        SdkError rc = SdkError::Success;
        for (size_t i = 0; rc == SdkError::Success && i < n; ++i)
            rc = arr.add(data[i]);
        if (rc == SdkError::Success)
            rc = m_to.setSeriArray(key, std::move(arr));
        settle(rc);
        return *this;
    }

    template <class T>
    Writer &list(const char *key, const std::vector<T> &values)
    {
        if (stopped())
            return *this;
        SeriArray arr(utils::JsonSave::instance);
        arr.reserve(values.size());
        SdkError rc = SdkError::Success;
        for (size_t i = 0; rc == SdkError::Success && i < values.size(); ++i)
            rc = arr.add(values[i]);
        if (rc == SdkError::Success)
            rc = m_to.setSeriArray(key, std::move(arr));
        settle(rc);
        return *this;
    }

    template <class R>
    Writer &records(const char *key, const std::vector<R> &values)
    {
        if (stopped())
            return *this;
        SeriArray arr(utils::JsonSave::instance);
        arr.reserve(values.size());
        SdkError rc = SdkError::Success;
        for (size_t i = 0; rc == SdkError::Success && i < values.size(); ++i) {
            SeriObject element(utils::JsonSave::instance);
            rc = values[i].save(element);
            if (rc == SdkError::Success)
                rc = arr.addSeriObject(std::move(element));
        }
        if (rc == SdkError::Success)
            rc = m_to.setSeriArray(key, std::move(arr));
        settle(rc);
        return *this;
    }

    template <class F>
    Writer &step(F &&f)
    {
        if (!stopped())
            settle(std::forward<F>(f)());
        return *this;
    }

    SeriObject &object() const { return m_to; }

    template <class R>
    static SdkError writeRecord(SeriObject &to, const char *key, const R &rec)
    {
        SeriObject child(utils::JsonSave::instance);
        const SdkError rc = rec.save(child);
        return rc != SdkError::Success ? rc : to.setSeriObject(key, std::move(child));
    }

    template <class P>
    static SdkError writePoint(SeriObject &to, const char *key, const P &p)
    {
        SeriObject child(utils::JsonSave::instance);
        SdkError rc = child.set("x", p.x);
        if (rc == SdkError::Success)
            rc = child.set("y", p.y);
        return rc != SdkError::Success ? rc : to.setSeriObject(key, std::move(child));
    }

private:
    SeriObject &m_to;
};

} // namespace seri
