// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/RangeFile.h"

#include "files/BinaryFields.h"

namespace sylmor {

// Reads and writes a range record in one shared field order: limits first, then sides, so both
// functions and the item counts must change together.
Error ReadRanges(std::istream& in, RangeRecord& out)
{
    return ReadRecord(in, kLegacyRangeBytes, kRangeItems, kLegacyRangeItems, out,
                      [](FieldReader& reader, RangeRecord& record) {
                          for (auto& limit : record.limit)
                              reader.F64(limit);
                          for (auto& side : record.side) {
                              // Filling in the side without reading keeps a legacy file's count at
                              // 1 magic + 32 limits = 33 items.
                              if (record.legacy)
                                  side = 1;
                              else
                                  reader.I8(side);
                          }
                      });
}

bool WriteRanges(std::ostream& out, const RangeRecord& record)
{
    FieldWriter writer(out);
    writer.Bytes(kMagic, sizeof kMagic);
    for (double limit : record.limit)
        writer.F64(limit);
    for (auto side : record.side)
        writer.I8(side);
    // 1 magic + 32 limits + 8 sides = 41.
    return writer.Items() == kRangeItems;
}

}  // namespace sylmor
