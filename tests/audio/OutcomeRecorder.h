#pragma once

#include "audio/CSoundRecorder.h"

#include <vector>

// A recorder that keeps what it tells its owner: every take's outcome, and how often a take
// stopped by itself. Both arrive on the main thread, while its events run.
class OutcomeRecorder : public CSoundRecorder {
public:
    using CSoundRecorder::CSoundRecorder;
    void OnTakeEnded() override { ++m_nTakesEnded; }
    void OnTakeComplete(const TakeOutcome& outcome) override { m_outcomes.push_back(outcome); }

    int m_nTakesEnded = 0;
    std::vector<TakeOutcome> m_outcomes;
};
