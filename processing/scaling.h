// Rescaling the layer picture ("/SC" smooth, "/SCF" fast) to the layer's
// scale size, or the output size when "/SC" gave none.
#pragma once

// Each replaces LayerPicture of the current layer (PictureWidth x
// PictureHeight) by its scaled version and updates the size.
void ScaleSmooth();
void ScaleFast();
