/*
 * Hands out failure codes that a test sets beforehand: Script fills one slot per call kind, and
 * Result uses it up, both under one lock.
 */
#include "tests/support/CCallScript.h"

#include "platform/ServerErrorText.h"

// Replaces whatever was still pending for this kind; call must be below the constructor's count.
void CCallScript::Script(int call, MMRESULT code, int skip, int times) {
    std::lock_guard lock(m_lock);
    m_slots[size_t(call)] = {code, skip, times};
    m_bScripted = true;
}

void CCallScript::Clear() {
    std::lock_guard lock(m_lock);
    for (Slot& slot : m_slots) {
        slot = {};
    }
    m_bScripted = false;
}

MMRESULT CCallScript::Result(int call) {
    if (!m_bScripted) {
        return MMSYSERR_NOERROR;
    }
    std::lock_guard lock(m_lock);
    Slot& slot = m_slots[size_t(call)];
    if (slot.code == 0) {
        return MMSYSERR_NOERROR;
    }
    if (slot.skip > 0) {
        --slot.skip;
        return MMSYSERR_NOERROR;
    }
    const MMRESULT code = slot.code;
    // With skip 1 and times 2, call one succeeds, calls two and three fail, and the third clears
    // the slot; times 0 still fails once.
    if (--slot.times <= 0) {
        slot.code = 0;
    }
    ForgetServerErrorText(code);
    return code;
}
