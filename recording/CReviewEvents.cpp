#include "recording/CReviewEvents.h"
