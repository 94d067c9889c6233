#pragma once
#include "files/docStateKeys.h"

class CdocField;
class CdocScope;
class CdocTable;
class CdocTiming;
class CdocToolState;
class CxhwSetup;

// The keys of the document parts' sections, shared by their writer and reader.
// With exact, the keys of the channel's exact map (for reading, and for
// writing where its floats do not stand for it).
CdocStateKeys docFieldKeys(CdocField& field, bool exact = true);
CdocStateKeys docTableKeys(CdocTable& table);
// The set-up's keys before the trigger calibration, or after it.
CdocStateKeys docSetupKeys(CxhwSetup& setup, bool before);
CdocStateKeys docScopeKeys(CdocScope& scope);
CdocStateKeys docTimingKeys(CdocTiming& timing, bool& singleSensor);
CdocStateKeys docToolKeys(CdocToolState& state);
