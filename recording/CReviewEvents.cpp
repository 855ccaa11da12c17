/*
 * Holds the one shared instance, created on the first call.
 */
#include "recording/CReviewEvents.h"

CReviewEvents& CReviewEvents::Instance() {
    static CReviewEvents events;
    return events;
}
