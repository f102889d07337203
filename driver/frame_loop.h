// Producing the output once the arguments are read and settled.
#pragma once

#include <cstdint>

// ClockMs when the run started, for "Total time: ".
extern uint32_t RunStartTime;

// Writes the run's output with the writer its format asks for; returns when
// all of it is written.
void ProduceOutput();
