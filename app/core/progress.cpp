// The one progress-dialog factory of the process.

#include "app/core/progress.h"

namespace {
ProgressDialogFactory &factory()
{
    static ProgressDialogFactory f;
    return f;
}
} // namespace

void setProgressDialogFactory(ProgressDialogFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<Progress> openProgressDialog(const ProgressDialogRequest &request)
{
    if (!factory())
        return nullptr;
    return factory()(request);
}
