// The one process-wide settings record of a run.
#pragma once

#include <cstdint>

struct JobSettingsRecord {
  bool Quiet = false;        // "/Q": no banner, labels, percentages or timing texts
  int16_t MaxColors = 256;   // "/M"
};

extern JobSettingsRecord JobSettings;
