// The output size: a code or a pair from "/R", or the size of the first
// picture of layer 0 after that layer's clips and scaling.
#pragma once

// Sets OutputWidth, OutputHeight (MindImage RLE output rounded up to its
// sizes) and RawFrameSize.
void SettleOutputSize();
