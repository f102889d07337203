// From an input entry to its open file and the reader of its kind: shared by
// the full load and the size query.
#pragma once

#include <cstdint>
#include <string>

#include "core/layers.h"
#include "core/picture_buffer.h"
#include "input/reader_context.h"
#include "input/reader_state.h"

// The two names of an entry: the one its messages use and the one its file
// is opened by.
struct PictureNames {
  std::string ShortName;  // the file name (the member name for an archive member)
  std::string OpenName;   // directory + file name (the extracted file for a member)
};

// `extracted` is the path an archive member was extracted to.
PictureNames NamesOf(const InputEntry& entry, const std::string& extracted = {});

// Opens the picture file as the current input file of InputBuffer. A missing
// file, or one of no bytes, ends the run with "<short name> is empty."; one that exists but cannot be opened ends it
// through ExitHandler with its path.
void OpenPictureFile(const PictureNames& names);

// The full reader of the entry's kind, on the open input file.
PictureRead ReadPictureOfKind(ReaderContext& context, const InputEntry& entry, const std::string& shortName,
                              PictureBuffer& buffer);
// The size reader of the entry's kind: the width and height only.
// A GIF's size comes with its colour tables, which go to context.Palette.
PictureShape ReadPictureSizeOfKind(ReaderContext& context, const InputEntry& entry, const std::string& shortName);
