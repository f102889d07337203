/*
 * Hands each cache in the context to its own module's forget function.
 */
#include "input/reader_context.h"

void ReleaseReaderContext(ReaderContext& context) {
  ForgetFlicFrame(context.Flic);
  ForgetGifFrames(context.GifFrames);
  ForgetVideoDecoder(context.Video);
}
