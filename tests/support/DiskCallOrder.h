#pragma once

// What the logged disk calls of one WAV file say about it (see DiskCallLog.h).
#include "tests/support/DiskCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>

inline constexpr off_t kHeaderBytes = 46; // of the WAV files the program writes

// The order of one file's calls holds what a power cut may not break: every write is synced
// by a later call, and between a write of samples and a later write of the header's sizes
// the samples are synced, so the sizes on the disk never count samples it may not hold.
inline void ExpectSyncedInOrder(const std::vector<LoggedDiskCall>& calls) {
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().call, DiskCall::SyncFile) << "the last write was never synced";
    bool samplesUnsynced = false;
    for (size_t i = 0; i < calls.size(); ++i) {
        const LoggedDiskCall& call = calls[i];
        if (call.call == DiskCall::SyncFile) {
            samplesUnsynced = false;
        } else if (call.call == DiskCall::Write && call.offset >= kHeaderBytes) {
            samplesUnsynced = true;
        } else if (call.call == DiskCall::Write) {
            EXPECT_FALSE(samplesUnsynced)
                << "sizes written before the samples were synced, call " << i;
        }
    }
}

inline int Count(const std::vector<LoggedDiskCall>& calls, DiskCall kind) {
    return int(std::count_if(calls.begin(), calls.end(),
                             [kind](const LoggedDiskCall& call) { return call.call == kind; }));
}

// The sample bytes the logged writes put in the file.
inline off_t SampleBytesWritten(const std::vector<LoggedDiskCall>& calls) {
    off_t end = kHeaderBytes;
    for (const LoggedDiskCall& call : calls) {
        if (call.call == DiskCall::Write && call.offset >= kHeaderBytes) {
            end = std::max(end, call.offset + off_t(call.size));
        }
    }
    return end - kHeaderBytes;
}
