#include "input/jpeg_decoder.h"

#include <jerror.h>

#include <algorithm>
#include <limits>

namespace {

using Step = void (*)(JpegDecoder& decoder);

// The library's damaged-data warnings: the picture would come out with grey
// or garbled parts, so they count as errors. Its other warnings (extraneous
// bytes between segments, an unknown JFIF revision or Adobe transform, an odd
// scan script) leave the pixels whole and are let pass.
bool IsDamageWarning(int code) {
  return code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE ||
         code == JWRN_ARITH_BAD_CODE || code == JWRN_MUST_RESYNC;
}

[[noreturn]] void Fail(j_common_ptr info) {
  JpegErrorTrap& trap = *reinterpret_cast<JpegErrorTrap*>(info->err);
  trap.Code = info->err->msg_code;
  info->err->format_message(info, trap.Message);
  std::longjmp(trap.Jump, 1);
}

void OnError(j_common_ptr info) { Fail(info); }

// Level -1 is a warning; higher levels are trace messages, never shown.
void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && IsDamageWarning(info->err->msg_code)) Fail(info);
}

// The one place the library's errors jump back to. Nothing here or in a
// step needs destroying, so the jump skips no destructor; the library's
// state is left for jpeg_destroy_decompress.
bool RunStep(JpegDecoder& decoder, Step step) {
  if (setjmp(decoder.Trap.Jump) != 0) return false;
  step(decoder);
  return true;
}

}  // namespace

bool CreateJpegDecoder(JpegDecoder& decoder, const uint8_t* data, size_t size) {
  decoder.Info.err = jpeg_std_error(&decoder.Trap.Manager);
  decoder.Trap.Manager.error_exit = OnError;
  decoder.Trap.Manager.emit_message = OnMessage;
  decoder.Data = data;
  decoder.Size = size;
  // The record starts cleared and the library allocates nothing before it
  // clears it again, so destroying it after a failed creation is safe.
  decoder.Created = true;
  return RunStep(decoder, [](JpegDecoder& d) {
    jpeg_create_decompress(&d.Info);
    jpeg_mem_src(&d.Info, d.Data, static_cast<unsigned long>(d.Size));
    jpeg_save_markers(&d.Info, JPEG_APP0 + 1, 0xFFFF);
  });
}

void SetJpegMemoryLimit(JpegDecoder& decoder, uint64_t bytes) {
  constexpr uint64_t kLargestLimit = std::numeric_limits<long>::max();
  // 0 would mean no limit at all.
  decoder.Info.mem->max_memory_to_use = static_cast<long>(std::clamp<uint64_t>(bytes, 1, kLargestLimit));
}

bool ReadJpegHeader(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) {
    jpeg_read_header(&d.Info, TRUE);
    d.MultipleScans = jpeg_has_multiple_scans(&d.Info);
  });
}

bool StartJpegDecoding(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) { jpeg_start_decompress(&d.Info); });
}

bool ConsumeJpegInput(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) { d.InputStatus = jpeg_consume_input(&d.Info); });
}

bool StartJpegOutput(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) { jpeg_start_output(&d.Info, d.Info.input_scan_number); });
}

bool FinishJpegOutput(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) { jpeg_finish_output(&d.Info); });
}

bool ReadJpegRows(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) { d.RowsRead = jpeg_read_scanlines(&d.Info, d.Rows, d.RowsWanted); });
}

bool FinishJpeg(JpegDecoder& decoder) {
  return RunStep(decoder, [](JpegDecoder& d) { jpeg_finish_decompress(&d.Info); });
}

void DestroyJpegDecoder(JpegDecoder& decoder) {
  if (decoder.Created) jpeg_destroy_decompress(&decoder.Info);
  decoder.Created = false;
}

bool JpegFailedForMemory(const JpegDecoder& decoder) {
  return decoder.Trap.Code == JERR_OUT_OF_MEMORY || decoder.Trap.Code == JERR_NO_BACKING_STORE;
}
