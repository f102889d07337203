// The flic layout is defined in core/flic_format.h, below both the frame
// reader and the writers; the writers, temposet and animstat reach it here.
#pragma once

#include "core/flic_format.h"
