#include "input/picture_size.h"

#include "core/input_buffer.h"
#include "core/layers.h"
#include "input/archive_member.h"
#include "input/reader_dispatch.h"

// The same steps as a full load up to the point where the size is known; the
// console stays silent.
PictureShape ReadPictureSize(ReaderContext& context, uint32_t index) {
  Layer& layer = CurrentLayerRecord();
  const InputEntry entry = layer.Groups[layer.CurrentGroup].Entries[index];
  std::string extracted;
  if (entry.Location != EntryLocation::PlainFile) extracted = ExtractEntryMember(entry, ArchiveNoise::Quiet);
  const PictureNames names = NamesOf(entry, extracted);
  OpenPictureFile(names);
  const PictureShape size = ReadPictureSizeOfKind(context, entry, names.ShortName);
  CloseInputFile();
  RemoveExtractedMember(extracted);
  return size;
}
