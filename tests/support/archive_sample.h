#pragma once
// A generated archive for the archive page's tests and benchmarks: test i of n, spread over
// the `days` days before `today` (one every few minutes, the newest last), from five FST
// and two IV instruments, with positive and negative results, test types, subjects,
// operators and places.

#include "archive/archive_store.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

namespace vorpanel::test {

inline constexpr int kSampleFstSerials[] = {1001, 1002, 1003, 1004, 1005};
inline constexpr int kSampleIvSerials[] = {2001, 2002};
inline const char* const kSamplePlaces[] = {"Kraków", "Gdańsk", "Łódź", "Poznań"};
inline const char* const kSampleFstTypes[] = {"Subject", "Passive", "Road block"};
inline const char* const kSampleIvTypes[] = {"Aktywny", "Pasywny"};

// Midnight of a local day, as seconds since the epoch.
inline std::time_t localMidnight(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// `today` is the local midnight of the last day; tests fall on the `days` days before it
// and on it.
inline archive::ArchiveTest sampleTest(std::int64_t i, std::int64_t n, std::time_t today, int days,
                                       const std::string& download = "sample") {
    archive::ArchiveTest t;
    const bool iv = i % 5 == 4;
    t.grammar = iv ? archive::Grammar::Iv : archive::Grammar::Fst;
    t.serial = iv ? kSampleIvSerials[(i / 5) % 2] : kSampleFstSerials[(i / 5) % 5];
    t.testNumber = static_cast<std::int32_t>(i + 1);
    t.recordKind = iv ? 1 : 5;
    // Spread evenly, one second apart at least, so that the order by time is the order by i.
    const std::int64_t span = static_cast<std::int64_t>(days + 1) * 86400 - 1;
    const std::time_t when =
        today - static_cast<std::time_t>(days) * 86400 + static_cast<std::time_t>(i * span / n);
    std::tm local{};
    localtime_r(&when, &local);
    t.testTime = {static_cast<std::uint8_t>(local.tm_sec),
                  static_cast<std::uint8_t>(local.tm_min),
                  static_cast<std::uint8_t>(local.tm_hour),
                  static_cast<std::uint8_t>(local.tm_mday),
                  static_cast<std::uint8_t>(local.tm_mon + 1),
                  static_cast<std::uint8_t>(local.tm_year - 100)};
    t.result = i % 3 == 0 ? 0.0 : static_cast<double>(i % 97) / 100.0;
    t.download = download;
    t.position = static_cast<int>(i + 1);
    if (iv) {
        t.testType = kSampleIvTypes[i % 2];
        t.subjectId = "Badany " + std::to_string(i % 1000);
        t.operatorId = "Operator " + std::to_string(i % 13);
        t.testPlace = kSamplePlaces[i % 4];
        t.version = "2.01";
        t.temperature = 34;
    } else {
        t.testType = kSampleFstTypes[i % 3];
        t.protocol = "P" + std::to_string(t.serial);
        t.testStatus = "Sample Criteria Met";
        t.testsTotal = static_cast<int>(n);
        t.recordsReceived = static_cast<int>(i + 1);
    }
    return t;
}

// Stores tests [first, last) in batches of `batchSize`, each one transaction.
inline void storeSample(archive::ArchiveStore& store, std::int64_t first, std::int64_t last,
                        std::int64_t n, std::time_t today, int days,
                        const std::string& download = "sample", std::int64_t batchSize = 20000) {
    for (std::int64_t start = first; start < last; start += batchSize) {
        archive::ArchiveBatch batch;
        if (start == first) {
            archive::ArchiveDownload d;
            d.id = download;
            d.startedAt = archive::utcNow();
            d.testsTotal = static_cast<int>(n);
            d.capture = download + "-capture";
            batch.downloads.push_back(d);
            archive::ArchiveChunk chunk;
            chunk.capture = d.capture;
            chunk.sequence = 1;
            chunk.receivedAt = archive::utcNow(true);
            chunk.mode = "FST - Pami\xC4\x99\xC4\x87";
            chunk.port = "COM1";
            chunk.bytes = "raw bytes of " + download + "\r\n";
            batch.chunks.push_back(chunk);
        }
        for (std::int64_t i = start; i < std::min(last, start + batchSize); ++i) {
            batch.tests.push_back(sampleTest(i, n, today, days, download));
        }
        store.store(batch);
    }
}

} // namespace vorpanel::test
