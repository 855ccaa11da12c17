#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>

// The test run's private sound server, which tools/test.sh starts.
inline void RequirePrivateServer() {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        << "start the private sound server first: eval \"$(tools/pulse-server.sh start DIR 440)\"";
}
