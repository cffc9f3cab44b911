/*
 * Swaps the program's progress dialogs for sinks that write into a list. The constructor installs
 * a factory; each request appends a FakeDialogRecord and returns a Sink, whose later calls end up
 * in that record. A Sink points back to its owner, so it must not be used after the
 * FakeProgressDialogs object is gone.
 */
#pragma once

// A progress-dialog factory for tests: records every dialog asked for and the
// values it was given, and reports a cancel once a chosen value is reached.

#include "app/core/progress.h"

#include <string>
#include <vector>

struct FakeDialogRecord
{
    std::string context;
    std::string label;
    int minimum = 0;
    int maximum = 0;
    int minimumWidth = 0;
    int minimumDurationMs = 0;
    bool cancelButton = true;
    std::vector<int> values;
    std::vector<int> maximumChanges; // setMaximum calls after the request
};

class FakeProgressDialogs
{
public:
    // cancelAt < 0: never cancels.
    explicit FakeProgressDialogs(int cancelAt = -1) : m_cancelAt(cancelAt)
    {
        setProgressDialogFactory([this](const ProgressDialogRequest &r) -> std::unique_ptr<Progress> {
            // The values follow the member order of FakeDialogRecord, so a field added there has
            // to be added here in the same place.
            dialogs.push_back({r.context, r.label, r.minimum, r.maximum, r.minimumWidth,
                               r.minimumDurationMs, r.cancelButton, {}, {}});
            // The sink gets an index because a later push_back may move the records and leave a
            // pointer dangling.
            return std::make_unique<Sink>(this, dialogs.size() - 1);
        });
    }
    ~FakeProgressDialogs() { setProgressDialogFactory({}); }
    FakeProgressDialogs(const FakeProgressDialogs &) = delete;
    FakeProgressDialogs &operator=(const FakeProgressDialogs &) = delete;

    std::vector<FakeDialogRecord> dialogs;

private:
    class Sink : public Progress
    {
    public:
        Sink(FakeProgressDialogs *owner, size_t index) : m_owner(owner), m_index(index) {}
        void setValue(int value) override
        {
            m_owner->dialogs[m_index].values.push_back(value);
            // The cancel sticks: with cancelAt 5, the values 3, 5, 2 cancel at 5 and stay canceled
            // at 2.
            if (m_owner->m_cancelAt >= 0 && value >= m_owner->m_cancelAt)
                m_canceled = true;
        }
        bool wasCanceled() const override { return m_canceled; }
        void setMaximum(int maximum) override { m_owner->dialogs[m_index].maximumChanges.push_back(maximum); }

    private:
        FakeProgressDialogs *m_owner;
        size_t m_index;
        bool m_canceled = false;
    };

    int m_cancelAt;
};
