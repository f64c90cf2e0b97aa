#pragma once
// The fields of a parsed FST memory record that the console shows. The record's texts
// are viewed, not copied: the result is valid only while the record is unchanged.

#include "console/logic/fst_block.h"
#include "devicelink/parser.h"

namespace vorpanel {

inline FstRecord fstRecordOf(const TASFSTData& item) {
    FstRecord r;
    r.serialNumber = item.SerialNumber;
    r.protocol = item.Protocol.view();
    r.testNumber = item.TestNumber;
    r.resultText = item.ResultText.view();
    r.result = item.Result;
    r.time = {item.TestTime.Second, item.TestTime.Minute, item.TestTime.Hour,
              item.TestTime.Day,    item.TestTime.Month,  item.TestTime.Year};
    r.testType = item.TestType.view();
    r.testStatus = item.TestStatus.view();
    r.recordsReceived = item.RecordsReceived;
    return r;
}

} // namespace vorpanel
