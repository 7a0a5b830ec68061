#pragma once
// One row of a CSV export. Built from (site name, site address, log type, event name, event
// info, occur time) and written in the header's order: use the fields by name.
#include "ZelFoundation/ZelString.h"

namespace Tavo::Kestrom {

struct CsvExportRow {
    CsvExportRow() = default;
    CsvExportRow(ZelString siteName_, ZelString siteAddress_, ZelString logType_, ZelString eventName_,
        ZelString eventInfo_, ZelString occurTime_)
        : logType(std::move(logType_))
        , eventName(std::move(eventName_))
        , siteName(std::move(siteName_))
        , siteAddress(std::move(siteAddress_))
        , eventInfo(std::move(eventInfo_))
        , occurTime(std::move(occurTime_))
    {
    }

    ZelString logType;
    ZelString eventName;
    ZelString siteName;
    ZelString siteAddress;
    ZelString eventInfo;
    ZelString occurTime;
};

} // namespace Tavo::Kestrom
