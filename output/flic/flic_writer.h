// Writes the run's frames as one flic animation.
#pragma once

void FlicWriter();
