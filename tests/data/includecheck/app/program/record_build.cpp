// Builds the ground record up here: both bodies sit above their declaration.
#include "app/core/record.h"

Record::Record() = default;

Record &record()
{
    static Record r;
    return r;
}

// A helper and a class of this file's own that share names with the ground
// floor's: neither is a body of the ground floor's declarations.
static void helper() {}

namespace {
class Worker
{
public:
    void run();
};
void Worker::run() { helper(); }
} // namespace

// The ground record's friend operator, defined up here too.
bool operator==(const Record &, const Record &) { return true; }
