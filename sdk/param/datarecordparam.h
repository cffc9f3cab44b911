#pragma once

// Whether and how marked data is written to a record file.

#include "param/param_global.h"
#include "utils/error/sdkerror.h"
#include "utils/time/timedate.h"

#include <string>

class SeriObject;

// Starts from its built-in defaults, then from "struct DataRecordParam" of
// the default-parameter document when that holds one.
struct PARAM_API DataRecordParam {
    DataRecordParam();
    // "resetTime" is the ISO text of the time; a text that does not parse
    // leaves the time as it was.
    SdkError load(const SeriObject &from);
    SdkError save(SeriObject &to) const;
    bool isSameEffect(const DataRecordParam &other) const;

    bool writeToFile = false;
    bool enableDupCheck = false;
    bool writeTimeToFile = true;
    bool writeAfterMark = true;
    bool overwrite = false;
    bool timedReset = false;
    utils::TimeDate resetTime; // 08:00:00 on the day of construction
    std::string filePath;
};
