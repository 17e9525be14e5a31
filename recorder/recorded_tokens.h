// The tokens a recording holds beside the nine: those its gauge's parameters (its
// panel line's sixth field) name, by the names of the platform's list.
#pragma once

#include "panels/host_services.h"
#include "recording_rows.h"

struct OtherTokens {
    OtherColumns columns;
    ModuleVar vars[kMaxOtherTokens];
};

// Reads `parameters`: token names separated by commas, spaces around each passed
// over. A name the list lacks, one of the nine's tokens, a repeat and any past the
// first kMaxOtherTokens are passed over; null reads as none.
void readOtherTokens(const char* parameters, OtherTokens& out);
