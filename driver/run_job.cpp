#include "driver/entry.h"

// Placeholder until the argument reader lands: the job reads nothing yet.
void RunJob(const std::vector<std::string>&) {}
