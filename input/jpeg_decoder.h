// libjpeg-turbo's decompressor over a JPEG file held in memory. The library
// reports errors by calling back; here each call into it is one step that
// either completes or comes back failed with the library's reason, so the
// callers never see the library's jump.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

struct JpegErrorTrap {
  jpeg_error_mgr Manager;  // first, so the library's handlers find the trap
  std::jmp_buf Jump;
  int Code = 0;            // the library's message code of the failure
  char Message[JMSG_LENGTH_MAX] = {};
};

struct JpegDecoder {
  jpeg_decompress_struct Info;
  JpegErrorTrap Trap;
  bool Created = false;
  const uint8_t* Data = nullptr;  // the file, which outlives the decoder
  size_t Size = 0;
  // What the steps hand over.
  uint8_t** Rows = nullptr;  // the row table for ReadJpegRows
  uint32_t RowsWanted = 0;
  uint32_t RowsRead = 0;
  int InputStatus = 0;       // what ConsumeJpegInput reached (JPEG_REACHED_EOI ...)
  bool MultipleScans = false;  // set by ReadJpegHeader: progressive and other multi-scan files
};

// Each step returns false when the library refused the data or ran out of
// memory; Trap.Message then holds its reason. After a failure only
// DestroyJpegDecoder is called.

// Sets up a value-initialised decoder on the file's bytes, keeping APP1
// segments (where Exif blocks are) for the caller.
bool CreateJpegDecoder(JpegDecoder& decoder, const uint8_t* data, size_t size);
// Bounds what the library allocates for whole-picture buffers (at least 1
// byte; a file that needs more fails as JpegFailedForMemory says).
void SetJpegMemoryLimit(JpegDecoder& decoder, uint64_t bytes);
bool ReadJpegHeader(JpegDecoder& decoder);
bool StartJpegDecoding(JpegDecoder& decoder);
// Buffered mode (files of several scans): one step of reading, up to the
// next row of blocks or marker; InputStatus says what was reached.
bool ConsumeJpegInput(JpegDecoder& decoder);
bool StartJpegOutput(JpegDecoder& decoder);
bool FinishJpegOutput(JpegDecoder& decoder);
// Up to RowsWanted rows into the rows of `Rows`; RowsRead says how many came.
bool ReadJpegRows(JpegDecoder& decoder);
bool FinishJpeg(JpegDecoder& decoder);
void DestroyJpegDecoder(JpegDecoder& decoder);

// The failure was the library running out of the memory it may have.
bool JpegFailedForMemory(const JpegDecoder& decoder);
