// Data-record keys, with the reset time as ISO text.

#include "param/datarecordparam.h"

#include "param/defaultparammgr.h"
#include "param/serirule.h"

namespace {

// The form toISOString writes: YYYYMMDD 'T' HHMMSS, then an optional
// fraction. The date layer also takes "not-a-date-time" and the infinities,
// which are no time of day and make its field getters throw later.
bool isoBasicForm(const std::string &text)
{
    auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i) {
            if (i >= text.size() || text[i] < '0' || text[i] > '9')
                return false;
        }
        return true;
    };
    if (!digits(0, 8) || text.size() < 15 || text[8] != 'T' || !digits(9, 6))
        return false;
    if (text.size() == 15)
        return true;
    return (text[15] == '.' || text[15] == ',') && text.size() > 16 && digits(16, text.size() - 16);
}

template <class Steps, class R>
Steps &flagKeys(Steps &s, R &r)
{
    return s("writeToFile", r.writeToFile)("enableDupCheck", r.enableDupCheck)("writeTimeToFile", r.writeTimeToFile)(
        "writeAfterMark", r.writeAfterMark)("overwrite", r.overwrite)("timedReset", r.timedReset);
}

} // namespace

DataRecordParam::DataRecordParam()
{
    resetTime.setTime(8, 0, 0);
    DefaultParamMgr::loadDefaults("struct DataRecordParam", *this);
}

SdkError DataRecordParam::load(const SeriObject &from)
{
    seri::Reader s(from);
    flagKeys(s, *this).step([&] {
        std::string text;
        const SdkError rc = from.get("resetTime", text);
        if (rc != SdkError::Success || !isoBasicForm(text))
            return rc;
        // The date layer throws on a date it cannot hold (month 13, say); a
        // document must not be able to end the process that way.
        try {
            resetTime = utils::TimeDate::fromISOString(text);
        } catch (...) {
        }
        return SdkError::Success;
    });
    return s("filePath", filePath);
}

SdkError DataRecordParam::save(SeriObject &to) const
{
    seri::Writer s(to);
    return flagKeys(s, *this)("resetTime", resetTime.toISOString())("filePath", filePath);
}

bool DataRecordParam::isSameEffect(const DataRecordParam &o) const
{
    return writeToFile == o.writeToFile && enableDupCheck == o.enableDupCheck
        && writeTimeToFile == o.writeTimeToFile && writeAfterMark == o.writeAfterMark && overwrite == o.overwrite
        && timedReset == o.timedReset && resetTime == o.resetTime && filePath == o.filePath;
}
